// SPDX-License-Identifier: BSL-1.0
#include "PeerAllocators.h"

#include <cstdint>
#include <cstdlib>

#include <dlfcn.h>

namespace velbench {

// Binds two allocator libraries at run time and reads how much memory each holds. LoadPeers opens
// each library and publishes its function pointers in these globals, which the header's allocator
// structs call without a check. Until then, or when a library is left out, the pointers stay null
// and the held-memory functions return -1. SetPeerEnvironment has to run before LoadPeers.
MimallocCalls g_mimalloc;
JemallocCalls g_jemalloc;

namespace {

// Overwrites function even when the symbol is missing, leaving it null, so callers pass a scratch
// table.
template <class Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library at path, or null with the reason in why.
void* Open(const char* path, std::string& why)
{
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, not at its first
    // call during a measurement.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        const char* error = dlerror();
        why = error ? error : "dlopen failed";
    }
    return library;
}

} // namespace

void SetPeerEnvironment()
{
    setenv("MIMALLOC_LARGE_OS_PAGES", "1", 0);
    setenv("MALLOC_CONF", "thp:always,metadata_thp:always", 0);
}

std::string PeerTunables()
{
#if defined(VELBENCH_JEMALLOC_LIBRARY)
    return "glibc.rtld.optional_static_tls=16384";
#else
    return std::string();
#endif
}

std::vector<std::string> LoadPeers()
{
    std::vector<std::string> left;
#if defined(VELBENCH_MIMALLOC_LIBRARY)
    {
        std::string why;
        // Filled locally and copied only once every symbol is found, so checking one pointer of
        // the global vouches for the others. The handle is never closed, which keeps those
        // pointers valid.
        MimallocCalls calls;
        void* library = Open(VELBENCH_MIMALLOC_LIBRARY, why);
        if (library && Find(library, "mi_malloc_small", calls.mallocSmall) && Find(library, "mi_free", calls.free) &&
            Find(library, "mi_process_info", calls.processInfo))
            g_mimalloc = calls;
        else
            left.push_back(std::string("mimalloc left out: ") + (why.empty() ? "a function is missing" : why));
    }
#else
    left.push_back("mimalloc left out: libmimalloc-dev was not installed when the benchmark was built");
#endif
#if defined(VELBENCH_JEMALLOC_LIBRARY)
    {
        std::string why;
        JemallocCalls calls;
        void* library = Open(VELBENCH_JEMALLOC_LIBRARY, why);
        if (library && Find(library, "malloc", calls.malloc) && Find(library, "sdallocx", calls.sdallocx) &&
            Find(library, "mallctl", calls.mallctl))
            g_jemalloc = calls;
        else
            left.push_back(std::string("jemalloc left out: ") + (why.empty() ? "a function is missing" : why));
    }
#else
    left.push_back("jemalloc left out: libjemalloc-dev was not installed when the benchmark was built");
#endif
    return left;
}

long MimallocHeldKiB()
{
    if (!g_mimalloc.processInfo)
        return -1;
    std::size_t commit = 0;
    g_mimalloc.processInfo(nullptr, nullptr, nullptr, nullptr, nullptr, &commit, nullptr, nullptr);
    // Rounds down: 1,536 bytes give 1 KiB.
    return static_cast<long>(commit / 1024);
}

long JemallocHeldKiB()
{
    if (!g_jemalloc.mallctl)
        return -1;
    // The statistics are a snapshot taken when the epoch advances.
    std::uint64_t epoch = 1;
    std::size_t length = sizeof epoch;
    if (g_jemalloc.mallctl("epoch", &epoch, &length, &epoch, sizeof epoch) != 0)
        return -1;
    std::size_t resident = 0;
    // mallctl takes the buffer size in length and writes the result's size back, so it is set
    // again for this type.
    length = sizeof resident;
    if (g_jemalloc.mallctl("stats.resident", &resident, &length, nullptr, 0) != 0)
        return -1;
    return static_cast<long>(resident / 1024);
}

} // namespace velbench
