// SPDX-License-Identifier: BSL-1.0
#pragma once
// The general-purpose allocators that the element-tree benchmark measures
// beside the private heaps, each through its fastest call for small blocks:
// glibc's malloc and free, mimalloc's mi_malloc_small and mi_free, and
// jemalloc's malloc and sized sdallocx. mimalloc and jemalloc are Debian's
// builds (libmimalloc-dev, libjemalloc-dev), loaded at run time with
// RTLD_LOCAL: both define malloc, and linked in they would replace glibc's
// for the whole process. A peer whose package was missing at build time,
// or that cannot be loaded, is left out (LoadPeers says why).
#include <cstddef>
#include <string>
#include <vector>

namespace velbench {

struct MimallocCalls
{
    void* (*mallocSmall)(std::size_t size) = nullptr;
    void (*free)(void* p) = nullptr;
    void (*processInfo)(std::size_t* elapsed, std::size_t* user, std::size_t* system, std::size_t* rss,
                        std::size_t* peakRss, std::size_t* commit, std::size_t* peakCommit,
                        std::size_t* faults) = nullptr;
};

struct JemallocCalls
{
    void* (*malloc)(std::size_t size) = nullptr;
    void (*sdallocx)(void* p, std::size_t size, int flags) = nullptr;
    int (*mallctl)(const char* name, void* old, std::size_t* oldLength, void* value, std::size_t length) = nullptr;
};

extern MimallocCalls g_mimalloc;
extern JemallocCalls g_jemalloc;

// The environment the peers read when they start, set before they are
// loaded unless the caller set it: mimalloc on huge pages
// (MIMALLOC_LARGE_OS_PAGES=1), jemalloc on transparent huge pages
// (MALLOC_CONF=thp:always,metadata_thp:always), as the private heaps ask
// for them on their big chunks and glibc gets them from its tunable.
void SetPeerEnvironment();

// The GLIBC_TUNABLES entries the process must start with so that the peers
// load: jemalloc's thread-local block needs room in the static TLS block.
std::string PeerTunables();

// Loads the peers that were built in; the lines of the peers left out.
std::vector<std::string> LoadPeers();

// What each holds from the system, in KiB (mimalloc: committed;
// jemalloc: resident), or -1.
long MimallocHeldKiB();
long JemallocHeldKiB();

struct MimallocAllocator
{
    static void* Allocate(std::size_t size) noexcept { return g_mimalloc.mallocSmall(size); }
    static void Release(void* p, std::size_t) noexcept { g_mimalloc.free(p); }
    static long HeldKiB() { return MimallocHeldKiB(); }
    static bool Available() { return g_mimalloc.mallocSmall != nullptr; }
};

struct JemallocAllocator
{
    static void* Allocate(std::size_t size) noexcept { return g_jemalloc.malloc(size); }
    static void Release(void* p, std::size_t size) noexcept { g_jemalloc.sdallocx(p, size, 0); }
    static long HeldKiB() { return JemallocHeldKiB(); }
    static bool Available() { return g_jemalloc.malloc != nullptr; }
};

} // namespace velbench
