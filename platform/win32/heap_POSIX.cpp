#include <win32/error.h>
#include <win32/heap.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr std::size_t kSlabSize = 64 * 1024;
constexpr std::size_t kGranule = 8;
constexpr std::size_t kMaxSmall = 1024;
constexpr std::size_t kClasses = kMaxSmall / kGranule; // class c serves (c + 1) * 8 bytes
constexpr std::size_t kMaxChunk = 8 * 1024 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
constexpr std::size_t kSlotsPerSlab = kSlabSize / kGranule;
constexpr std::size_t kLargeDataOffset = 64;
constexpr std::uint32_t kMagic = 0x50414548u;

struct Heap;

struct FreeBlock
{
    FreeBlock* next;
};

// The head of every 64 KiB-aligned slab. A slab of a chunk that was never
// carved reads as zeros (fresh mapping), that is, as no slab at all.
struct Slab
{
    Heap* heap;
    std::size_t blockSize;  // 0: not a slab of small blocks
    std::uint64_t inverse;  // ceil(2^32 / (blockSize / 8)): division by multiplication
    char* first;
    char* bump; // the next never-used block
    char* end;
    std::uint64_t live[kSlotsPerSlab / 64]; // one bit a block handed out
};

// The head of the mapping of one large block.
struct LargeBlock
{
    Heap* heap;
    std::size_t blockSize; // always 0, as for a slab that does not exist
    std::size_t mapped;
};
static_assert(sizeof(LargeBlock) <= kLargeDataOffset, "large block head fits before its data");

// A mapping of the heap: a chunk of slabs or one large block.
struct Region
{
    char* base;
    std::size_t size;
    bool large;
};

struct Heap
{
    std::uint32_t magic = kMagic;
    bool serialize = true;
    std::size_t maximum = 0; // 0: growable
    std::size_t reserved = 0;
    std::size_t nextChunk = 0;
    std::atomic<bool> locked{false};
    FreeBlock* freeLists[kClasses] = {};
    Slab* current[kClasses] = {};
    char* carveNext = nullptr; // slabs of the newest chunk not yet used
    char* carveEnd = nullptr;
    std::vector<Region> regions; // sorted by base
    std::size_t lastRegion = 0;  // where the last lookup found its block
};

std::atomic<bool> g_hasRefusal{false};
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
    return g_hasRefusal.load(std::memory_order_acquire) && AskRefusal(call, heap, bytes);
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

Heap* FromHandle(HANDLE handle)
{
    Heap* heap = static_cast<Heap*>(handle);
    return heap && heap->magic == kMagic ? heap : nullptr;
}

// Serialises the calls on one heap. A heap call holds it for a few dozen
// instructions (or one mmap), so waiters spin briefly and then yield.
class HeapLock
{
public:
    explicit HeapLock(Heap& heap) : m_pLocked(heap.serialize ? &heap.locked : nullptr)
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

// The region holding p, or null. Blocks are mostly freed near the last
// one, so the region of the last lookup is tried first.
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
    slab->blockSize = blockSize;
    slab->inverse = ((std::uint64_t(1) << 32) + blockSize / kGranule - 1) / (blockSize / kGranule);
    slab->first = reinterpret_cast<char*>(slab) + RoundUp(sizeof(Slab), 16);
    slab->bump = slab->first;
    slab->end = reinterpret_cast<char*>(slab) + kSlabSize;
    return slab;
}

// The slot of a block at offset bytes from the slab's first block. Exact:
// offsets stay below 2^16 granules and block sizes below 2^8 granules.
std::size_t SlotOf(const Slab& slab, std::size_t offset)
{
    return static_cast<std::size_t>(((offset / kGranule) * slab.inverse) >> 32);
}

void* AllocateSmall(Heap& heap, std::size_t bytes, bool zero)
{
    const std::size_t cls = (std::max<std::size_t>(bytes, 1) + kGranule - 1) / kGranule - 1;
    const std::size_t size = (cls + 1) * kGranule;
    char* block;
    Slab* slab;
    if (FreeBlock* reused = heap.freeLists[cls])
    {
        heap.freeLists[cls] = reused->next;
        block = reinterpret_cast<char*>(reused);
        slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabSize - 1));
        if (zero)
        {
            // Word stores: small blocks are not worth a string instruction.
            std::uint64_t* words = reinterpret_cast<std::uint64_t*>(block);
            for (std::size_t i = 0; i < size / kGranule; ++i)
                words[i] = 0;
        }
    }
    else
    {
        slab = heap.current[cls];
        if (!slab || slab->end - slab->bump < static_cast<std::ptrdiff_t>(size))
        {
            slab = NewSlab(heap, size);
            if (!slab)
                return nullptr;
            heap.current[cls] = slab;
        }
        // Never handed out before: still zero from the system.
        block = slab->bump;
        slab->bump += size;
    }
    const std::size_t slot = SlotOf(*slab, static_cast<std::size_t>(block - slab->first));
    slab->live[slot / 64] |= std::uint64_t(1) << (slot % 64);
    return block;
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
    head->blockSize = 0;
    head->mapped = mapped;
    return base + kLargeDataOffset;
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
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabSize - 1));
    if (slab->heap != &heap || slab->blockSize == 0 || p < slab->first || p >= slab->bump)
        return false;
    const std::size_t offset = static_cast<std::size_t>(p - slab->first);
    const std::size_t slot = SlotOf(*slab, offset);
    if (slot * slab->blockSize != offset)
        return false;
    const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
    if (!(slab->live[slot / 64] & bit))
        return false;
    slab->live[slot / 64] &= ~bit;
    FreeBlock* block = reinterpret_cast<FreeBlock*>(p);
    const std::size_t cls = slab->blockSize / kGranule - 1;
    block->next = heap.freeLists[cls];
    heap.freeLists[cls] = block;
    return true;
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

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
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
        HeapLock lock(*heap);
        block = dwBytes <= kMaxSmall ? AllocateSmall(*heap, dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0)
                                     : AllocateLarge(*heap, dwBytes);
    }
    if (!block)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

BOOL HeapFree(HANDLE hHeap, DWORD /*dwFlags*/, LPVOID lpMem)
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
        HeapLock lock(*heap);
        freed = FreeBlockOf(*heap, static_cast<char*>(lpMem));
    }
    if (!freed)
        SetLastError(ERROR_INVALID_PARAMETER);
    return freed ? TRUE : FALSE;
}

namespace velwin32 {

void SetHeapRefusal(HeapRefusal refusal)
{
    std::lock_guard<std::mutex> lock(g_refusalMutex);
    g_refusal = std::move(refusal);
    g_hasRefusal.store(static_cast<bool>(g_refusal), std::memory_order_release);
}

SIZE_T HeapReservedBytes(HANDLE hHeap)
{
    Heap* heap = FromHandle(hHeap);
    if (!heap)
        return 0;
    HeapLock lock(*heap);
    return heap->reserved;
}

} // namespace velwin32
