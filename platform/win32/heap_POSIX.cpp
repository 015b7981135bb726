// SPDX-License-Identifier: BSL-1.0
#include <win32/error.h>
#include <win32/heap.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sys/mman.h>

namespace velwin32 {
namespace heap {

std::atomic<bool> g_refusalSet{false};

} // namespace heap
} // namespace velwin32

namespace {

using velwin32::heap::FreeBlock;
using velwin32::heap::Heap;
using velwin32::heap::kGranule;
using velwin32::heap::kMaxSmall;
using velwin32::heap::kSlabSize;
using velwin32::heap::Region;
using velwin32::heap::Slab;

constexpr std::size_t kMaxChunk = 8 * 1024 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
constexpr std::size_t kLargeDataOffset = 64;

// The head of the mapping of one large block.
struct LargeBlock
{
    Heap* heap;
    std::size_t classAfter; // always 0, as for a slab that does not exist
    std::size_t mapped;
};
static_assert(sizeof(LargeBlock) <= kLargeDataOffset, "large block head fits before its data");

// The current slab of a class before its first: no room in it.
Slab g_noRoom{nullptr, 0, 0, nullptr, nullptr};

std::mutex g_refusalMutex;
velwin32::HeapRefusal g_refusal;

bool AskRefusal(velwin32::HeapCall call, HANDLE heap, SIZE_T bytes)
{
    velwin32::HeapRefusal refusal;
    {
        std::lock_guard<std::mutex> lock(g_refusalMutex);
        refusal = g_refusal;
    }
    return refusal && refusal(call, heap, bytes);
}

inline bool Refused(velwin32::HeapCall call, HANDLE heap, SIZE_T bytes)
{
    return velwin32::heap::g_refusalSet.load(std::memory_order_acquire) && AskRefusal(call, heap, bytes);
}

std::size_t RoundUp(std::size_t value, std::size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// A fresh zero-filled mapping of size bytes (a multiple of the slab size),
// aligned to the slab size; null when the system gives none. A mapping of
// whole huge pages is aligned to them and asks for them: a big heap then
// takes one page fault per 2 MiB instead of one per 4 KiB.
char* MapAligned(std::size_t size)
{
    const bool huge = size % kHugePage == 0;
    const std::size_t alignment = huge ? kHugePage : kSlabSize;
    const std::size_t span = size + alignment;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(raw);
    char* base = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), alignment));
    const std::size_t head = static_cast<std::size_t>(base - start);
    if (head)
        munmap(start, head);
    const std::size_t tail = span - head - size;
    if (tail)
        munmap(base + size, tail);
#ifdef MADV_HUGEPAGE
    if (huge)
        madvise(base, size, MADV_HUGEPAGE); // advice only: small pages serve as well
#endif
    return base;
}

using velwin32::heap::FromHandle;

// Serialises the calls on one heap. A heap call holds it for a few dozen
// instructions (or one mmap), so waiters spin briefly and then yield.
class HeapLock
{
public:
    HeapLock(Heap& heap, DWORD flags) : m_pLocked(velwin32::heap::Unlocked(heap, flags) ? nullptr : &heap.locked)
    {
        if (!m_pLocked)
            return;
        for (int spins = 0; m_pLocked->exchange(true, std::memory_order_acquire); ++spins)
            while (m_pLocked->load(std::memory_order_relaxed))
                if (++spins > 64)
                    std::this_thread::yield();
    }
    ~HeapLock()
    {
        if (m_pLocked)
            m_pLocked->store(false, std::memory_order_release);
    }
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;

private:
    std::atomic<bool>* m_pLocked;
};

bool MayReserve(const Heap& heap, std::size_t bytes)
{
    return heap.maximum == 0 || heap.reserved + bytes <= heap.maximum;
}

void AddRegion(Heap& heap, const Region& region)
{
    auto at = std::upper_bound(heap.regions.begin(), heap.regions.end(), region.base,
                               [](const char* base, const Region& r) { return base < r.base; });
    heap.regions.insert(at, region);
    heap.reserved += region.size;
    heap.lastRegion = 0;
}

// The region holding p, or null; it becomes the region of the last lookup.
// Blocks are mostly freed near the last one, so that region is tried first.
const Region* FindRegion(Heap& heap, const char* p)
{
    if (heap.lastRegion < heap.regions.size())
    {
        const Region& last = heap.regions[heap.lastRegion];
        if (p >= last.base && p < last.base + last.size)
            return &last;
    }
    auto after = std::upper_bound(heap.regions.begin(), heap.regions.end(), p,
                                  [](const char* q, const Region& r) { return q < r.base; });
    if (after == heap.regions.begin())
        return nullptr;
    const Region& region = *(after - 1);
    if (p >= region.base + region.size)
        return nullptr;
    heap.lastRegion = static_cast<std::size_t>(&region - heap.regions.data());
    return &region;
}

// Takes a new chunk from the system for the slabs to come.
bool Grow(Heap& heap)
{
    std::size_t size = heap.nextChunk;
    if (heap.maximum)
        size = std::min(size, heap.maximum - heap.reserved) / kSlabSize * kSlabSize;
    if (size == 0 || !MayReserve(heap, size))
        return false;
    char* base = MapAligned(size);
    if (!base)
        return false;
    try
    {
        AddRegion(heap, Region{base, size, false});
    }
    catch (...)
    {
        munmap(base, size);
        return false;
    }
    heap.carveNext = base;
    heap.carveEnd = base + size;
    heap.nextChunk = std::min(heap.nextChunk * 2, kMaxChunk);
    return true;
}

Slab* NewSlab(Heap& heap, std::size_t blockSize)
{
    if (heap.carveNext == heap.carveEnd && !Grow(heap))
        return nullptr;
    Slab* slab = reinterpret_cast<Slab*>(heap.carveNext);
    heap.carveNext += kSlabSize;
    slab->heap = &heap;
    slab->classAfter = blockSize / kGranule;
    slab->divisor = ~std::uint64_t(0) / blockSize + 1;
    slab->bump = velwin32::heap::FirstBlock(*slab);
    slab->end = reinterpret_cast<char*>(slab) + kSlabSize;
    return slab;
}

// A small block: from a free list or the current slab of its size, else
// from a new slab.
void* AllocateSmall(Heap& heap, std::size_t bytes, bool zero)
{
    if (void* block = velwin32::heap::TryAllocateSmall(heap, bytes, zero))
        return block;
    const std::size_t cls = velwin32::heap::ClassOf(bytes);
    Slab* slab = NewSlab(heap, (cls + 1) * kGranule);
    if (!slab)
        return nullptr;
    heap.current[cls] = slab;
    return velwin32::heap::TryAllocateSmall(heap, bytes, zero);
}

void* AllocateLarge(Heap& heap, std::size_t bytes)
{
    if (bytes > SIZE_MAX / 2)
        return nullptr;
    const std::size_t mapped = RoundUp(bytes + kLargeDataOffset, kSlabSize);
    if (!MayReserve(heap, mapped))
        return nullptr;
    char* base = MapAligned(mapped);
    if (!base)
        return nullptr;
    try
    {
        AddRegion(heap, Region{base, mapped, true});
    }
    catch (...)
    {
        munmap(base, mapped);
        return nullptr;
    }
    LargeBlock* head = reinterpret_cast<LargeBlock*>(base);
    head->heap = &heap;
    head->classAfter = 0;
    head->mapped = mapped;
    return base + kLargeDataOffset;
}

// Whether p is on the free list of its slab's size. Walked only for a block
// that holds its free tag: one that is free, or very rarely a live one whose
// data happen to equal the tag.
bool OnFreeList(const Heap& heap, const Slab& slab, const char* p)
{
    for (const FreeBlock* block = heap.freeLists[slab.classAfter - 1]; block; block = block->next)
        if (reinterpret_cast<const char*>(block) == p)
            return true;
    return false;
}

bool FreeBlockOf(Heap& heap, char* p)
{
    const Region* region = FindRegion(heap, p);
    if (!region)
        return false;
    if (region->large)
    {
        if (p != region->base + kLargeDataOffset)
            return false;
        char* base = region->base;
        const std::size_t size = region->size;
        heap.regions.erase(heap.regions.begin() + (region - heap.regions.data()));
        heap.reserved -= size;
        heap.lastRegion = 0;
        munmap(base, size);
        return true;
    }
    // A chunk of slabs holds p: its slab's head is mapped and tells whether
    // it is a slab in use. Frees into it check no more than that p is a
    // block it handed out that is not free.
    const Slab* slab = velwin32::heap::SlabOf(p);
    if (slab->heap != &heap || slab->classAfter == 0)
        return false;
    heap.lastSlab = reinterpret_cast<std::uintptr_t>(slab);
    if (!velwin32::heap::HandedOut(*slab, p))
        return false;
    if (reinterpret_cast<const FreeBlock*>(p)->tag == velwin32::heap::FreeTag(heap, p) && OnFreeList(heap, *slab, p))
        return false;
    velwin32::heap::PushFree(heap, *slab, p);
    return true;
}

// A value for the free tags of a new heap at address: a mix of the address
// and the time, so that no data a program keeps in its blocks are likely
// to equal a tag.
std::uintptr_t CookieFor(const void* address)
{
    std::uint64_t x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)) ^
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uintptr_t>(x ^ (x >> 31));
}

} // namespace

HANDLE HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize)
{
    if (Refused(velwin32::HeapCall::Create, nullptr, dwInitialSize))
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Heap* heap = new (std::nothrow) Heap();
    if (!heap)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    heap->serialize = (flOptions & HEAP_NO_SERIALIZE) == 0;
    for (Slab*& current : heap->current)
        current = &g_noRoom;
    heap->cookie = CookieFor(heap);
    const std::size_t initial = RoundUp(std::max<std::size_t>(dwInitialSize, kSlabSize), kSlabSize);
    heap->maximum = dwMaximumSize ? std::max(RoundUp(dwMaximumSize, kSlabSize), initial) : 0;
    heap->nextChunk = initial;
    if (!Grow(*heap))
    {
        heap->magic = 0;
        delete heap;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return heap;
}

BOOL HeapDestroy(HANDLE hHeap)
{
    Heap* heap = FromHandle(hHeap);
    if (!heap)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    for (const Region& region : heap->regions)
        munmap(region.base, region.size);
    heap->magic = 0;
    delete heap;
    return TRUE;
}

namespace velwin32 {
namespace heap {

LPVOID AllocateSlowly(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    Heap* heap = FromHandle(hHeap);
    if (!heap)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (Refused(velwin32::HeapCall::Alloc, hHeap, dwBytes))
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* block;
    {
        HeapLock lock(*heap, dwFlags);
        block = dwBytes <= kMaxSmall ? AllocateSmall(*heap, dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0)
                                     : AllocateLarge(*heap, dwBytes);
    }
    if (!block)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

BOOL FreeSlowly(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem)
{
    Heap* heap = FromHandle(hHeap);
    if (!heap)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpMem)
        return TRUE;
    bool freed;
    {
        HeapLock lock(*heap, dwFlags);
        freed = FreeBlockOf(*heap, static_cast<char*>(lpMem));
    }
    if (!freed)
        SetLastError(ERROR_INVALID_PARAMETER);
    return freed ? TRUE : FALSE;
}

} // namespace heap
} // namespace velwin32

namespace velwin32 {

void SetHeapRefusal(HeapRefusal refusal)
{
    std::lock_guard<std::mutex> lock(g_refusalMutex);
    g_refusal = std::move(refusal);
    velwin32::heap::g_refusalSet.store(static_cast<bool>(g_refusal), std::memory_order_release);
}

SIZE_T HeapReservedBytes(HANDLE hHeap)
{
    Heap* heap = FromHandle(hHeap);
    if (!heap)
        return 0;
    HeapLock lock(*heap, 0);
    return heap->reserved;
}

} // namespace velwin32
