// SPDX-License-Identifier: BSL-1.0
#include "support/watch/AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the global allocation operators with ones over malloc and free that report to shared
// atomics. While a meter lives, Allocate adds up requests; while a watch lives, Release compares
// each freed pointer with the watched slots. The state is global, so a second object of the same
// kind resets the first one's counts, and ending either stops both.
std::atomic<bool> g_bWatching{false};
std::atomic<const void*> g_apWatched[velcore_test::DeletionWatch::kMaxPointers];
std::atomic<int> g_aiDeletions[velcore_test::DeletionWatch::kMaxPointers];

std::atomic<bool> g_bMetering{false};
std::atomic<std::size_t> g_uiBytes{0};
std::atomic<std::size_t> g_uiAllocations{0};

void* Allocate(std::size_t size) noexcept
{
    if (g_bMetering.load(std::memory_order_relaxed))
    {
        // Counts the request before malloc answers: new of 0 bytes adds 0 bytes and 1 allocation,
        // and a failed request counts too.
        g_uiBytes += size;
        ++g_uiAllocations;
    }
    // malloc(0) may return null, which AllocateOrThrow would take for exhausted memory.
    return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void Release(void* p) noexcept
{
    // Null is left out because unused slots hold null and would match it.
    if (p && g_bWatching.load(std::memory_order_relaxed))
        for (std::size_t i = 0; i < velcore_test::DeletionWatch::kMaxPointers; ++i)
            if (g_apWatched[i].load(std::memory_order_relaxed) == p)
                ++g_aiDeletions[i];
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}

namespace velcore_test {

DeletionWatch::DeletionWatch(std::initializer_list<const void*> pointers)
{
    std::size_t i = 0;
    for (const void* p : pointers)
    {
        // A ninth pointer is dropped; Deletions gives -1 for it unless it equals an earlier one.
        if (i == kMaxPointers)
            break;
        g_aiDeletions[i] = 0;
        g_apWatched[i++] = p;
    }
    // Clears what an earlier, longer watch left, or its pointers would still be matched.
    for (; i < kMaxPointers; ++i)
        g_apWatched[i] = nullptr;
    g_bWatching = true;
}

DeletionWatch::~DeletionWatch()
{
    g_bWatching = false;
}

int DeletionWatch::Deletions(const void* p) const
{
    // A pointer listed twice has two slots that Release counts alike, so the first match is
    // enough.
    for (std::size_t i = 0; i < kMaxPointers; ++i)
        if (g_apWatched[i].load() == p)
            return g_aiDeletions[i].load();
    return -1;
}

AllocationMeter::AllocationMeter()
{
    g_uiBytes = 0;
    g_uiAllocations = 0;
    g_bMetering = true;
}

AllocationMeter::~AllocationMeter()
{
    g_bMetering = false;
}

std::size_t AllocationMeter::Bytes() const
{
    return g_uiBytes.load();
}

std::size_t AllocationMeter::Allocations() const
{
    return g_uiAllocations.load();
}

} // namespace velcore_test
