#pragma once
// Part of heap.h (the POSIX Windows layer): the layout of a private heap
// and the common cases of HeapAlloc and HeapFree, inline so that a caller
// in another library reaches them without a call into this one. Everything
// else (a new slab or chunk, large blocks, refusals, errors, locking) is
// left to the exported slow paths.
#include <win32/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velwin32 {
namespace heap {

constexpr std::size_t kSlabSize = 64 * 1024;
constexpr std::size_t kGranule = 8;
constexpr std::size_t kMaxSmall = 1024;
constexpr std::size_t kClasses = kMaxSmall / kGranule; // class c serves (c + 1) * 8 bytes
constexpr std::size_t kSlotsPerSlab = kSlabSize / kGranule;
constexpr std::uint32_t kMagic = 0x50414548u;
constexpr DWORD kNoSerialize = 0x00000001u;   // HEAP_NO_SERIALIZE
constexpr DWORD kZeroMemory = 0x00000008u;    // HEAP_ZERO_MEMORY

struct Heap;

struct FreeBlock
{
    FreeBlock* next;
};

// The head of every 64 KiB-aligned slab of small blocks.
struct Slab
{
    Heap* heap;
    std::size_t blockSize;  // 0: not a slab of small blocks
    std::uint64_t inverse;  // ceil(2^32 / (blockSize / 8)): division by multiplication
    char* first;
    char* bump;             // the next block never handed out in this slab's life
    char* end;
    std::uint64_t live[kSlotsPerSlab / 64]; // one bit a block handed out
};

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

// Set while a refusal hook is installed: every call then takes the slow path.
VELPLATFORM_API extern std::atomic<bool> g_refusalSet;

VELPLATFORM_API LPVOID AllocateSlowly(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
VELPLATFORM_API BOOL FreeSlowly(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);

inline Heap* FromHandle(HANDLE handle)
{
    Heap* heap = static_cast<Heap*>(handle);
    return heap && heap->magic == kMagic ? heap : nullptr;
}

// The heap's own lock is not needed: it serialises nothing, or the caller
// serialises every call on it.
inline bool Unlocked(const Heap& heap, DWORD flags)
{
    return !heap.serialize || (flags & kNoSerialize) != 0;
}

inline Slab* SlabOf(const void* p)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabSize - 1));
}

// The slot of a block at offset bytes from the slab's first block. Exact:
// offsets stay below 2^16 granules and block sizes below 2^8 granules.
inline std::size_t SlotOf(const Slab& slab, std::size_t offset)
{
    return static_cast<std::size_t>(((offset / kGranule) * slab.inverse) >> 32);
}

inline void ZeroWords(char* block, std::size_t size)
{
    // Word stores: small blocks are not worth a string instruction (the
    // empty statement keeps the compiler from making this loop one).
    std::uint64_t* words = reinterpret_cast<std::uint64_t*>(block);
    for (std::size_t i = 0; i < size / kGranule; ++i)
    {
        words[i] = 0;
#if defined(__GNUC__)
        __asm__("" : : "r"(words) : "memory");
#endif
    }
}

inline void MarkLive(Slab& slab, const char* block)
{
    const std::size_t slot = SlotOf(slab, static_cast<std::size_t>(block - slab.first));
    slab.live[slot / 64] |= std::uint64_t(1) << (slot % 64);
}

// A small block from a free list or the current slab of its size; null
// when neither has one (the slow path then takes a new slab). Memory never
// handed out before is zero already (fresh from the system): only a block
// handed out before is zeroed again.
inline void* TryAllocateSmall(Heap& heap, std::size_t bytes, bool zero)
{
    const std::size_t cls = (bytes ? bytes + kGranule - 1 : kGranule) / kGranule - 1;
    const std::size_t size = (cls + 1) * kGranule;
    if (FreeBlock* reused = heap.freeLists[cls])
    {
        heap.freeLists[cls] = reused->next;
        char* block = reinterpret_cast<char*>(reused);
        if (zero)
            ZeroWords(block, size);
        MarkLive(*SlabOf(block), block);
        return block;
    }
    Slab* slab = heap.current[cls];
    if (!slab || slab->end - slab->bump < static_cast<std::ptrdiff_t>(size))
        return nullptr;
    char* block = slab->bump;
    slab->bump += size;
#if defined(__GNUC__)
    // The blocks of a slab go out in order: the line a few blocks on is
    // fetched for writing now, so the caller's stores into it find it there.
    __builtin_prefetch(block + 4 * 64, 1);
#endif
    MarkLive(*slab, block);
    return block;
}

// Frees a live small block that lies in the region of the last lookup;
// false for anything else, which the slow path then sorts out (other
// regions, large blocks, and every pointer that is not a live block).
inline bool TryFreeSmall(Heap& heap, char* p)
{
    if (heap.lastRegion >= heap.regions.size())
        return false;
    const Region& region = heap.regions[heap.lastRegion];
    if (region.large ||
        reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(region.base) >= region.size)
        return false;
    Slab* slab = SlabOf(p);
    if (slab->heap != &heap || slab->blockSize == 0 || p < slab->first || p >= slab->bump)
        return false;
    const std::size_t offset = static_cast<std::size_t>(p - slab->first);
    const std::size_t slot = SlotOf(*slab, offset);
    const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
    if (slot * slab->blockSize != offset || !(slab->live[slot / 64] & bit))
        return false;
    slab->live[slot / 64] &= ~bit;
    FreeBlock* block = reinterpret_cast<FreeBlock*>(p);
    const std::size_t cls = slab->blockSize / kGranule - 1;
    block->next = heap.freeLists[cls];
    heap.freeLists[cls] = block;
    return true;
}

} // namespace heap
} // namespace velwin32
