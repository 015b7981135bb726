// SPDX-License-Identifier: BSL-1.0
#pragma once
// Part of heap.h (the POSIX Windows layer): the layout of a private heap
// and the common cases of HeapAlloc and HeapFree, inline so that a caller
// in another library reaches them without a call into this one. Everything
// else (a new slab or chunk, large blocks, refusals, errors, locking) is
// left to the exported slow paths.
//
// A free small block holds the free list's link and a tag: its address
// mixed with the heap's cookie. Handing a block out clears the tag (a
// zero-filled block loses it with everything else), so a block that holds
// its tag is almost certainly free already; the slow path then makes sure
// by looking for it on its free list. The checks that a pointer lies in
// one of the heap's own slabs run once for each slab the frees come to:
// the heap remembers the last slab it found its own, and a free into that
// slab checks only that the pointer is a block that was handed out.
#include <win32/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velwin32 {
namespace heap {

constexpr std::size_t kSlabSize = 64 * 1024;
constexpr std::size_t kGranule = 8;
constexpr std::size_t kMinBlock = 16; // room for a free block's link and tag
constexpr std::size_t kMaxSmall = 1024;
constexpr std::size_t kClasses = kMaxSmall / kGranule; // class c serves (c + 1) * 8 bytes
constexpr std::uint32_t kMagic = 0x50414548u;
constexpr DWORD kNoSerialize = 0x00000001u;   // HEAP_NO_SERIALIZE
constexpr DWORD kZeroMemory = 0x00000008u;    // HEAP_ZERO_MEMORY

struct Heap;

struct FreeBlock
{
    FreeBlock* next;
    std::uintptr_t tag; // FreeTag of the block while it is free
};

// The head of every 64 KiB-aligned slab of small blocks; its blocks follow
// it, from FirstBlock on.
struct Slab
{
    Heap* heap;
    std::size_t classAfter; // its blocks' class + 1; 0: not a slab of small blocks
    std::uint64_t divisor;  // ceil(2^64 / block size): whether an offset is a multiple of it, by a product
    char* bump;             // the next block never handed out in this slab's life
    char* end;
};
constexpr std::size_t kSlabHead = (sizeof(Slab) + 15) / 16 * 16;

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
    std::uintptr_t cookie = 0;      // mixed into the tags of free blocks
    // The address of a slab of this heap, the last one a free came to; 1
    // (no slab's, all are 64 KiB-aligned) before the first.
    std::uintptr_t lastSlab = 1;
    FreeBlock* freeLists[kClasses] = {};
    Slab* current[kClasses]; // the slab each class takes new blocks from: at first one with no room
    std::size_t maximum = 0; // 0: growable
    std::size_t reserved = 0;
    std::size_t nextChunk = 0;
    std::atomic<bool> locked{false};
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

inline char* FirstBlock(const Slab& slab)
{
    return reinterpret_cast<char*>(const_cast<Slab*>(&slab)) + kSlabHead;
}

// The class of a small request.
inline std::size_t ClassOf(std::size_t bytes)
{
    return (bytes < kMinBlock ? kMinBlock : bytes + kGranule - 1) / kGranule - 1;
}

// Whether offset (below 2^32) is a multiple of the slab's block size: the
// product by ceil(2^64 / size) wraps below that factor exactly then.
inline bool AtBlockStart(const Slab& slab, std::size_t offset)
{
    return static_cast<std::uint64_t>(offset) * slab.divisor < slab.divisor;
}

inline std::uintptr_t FreeTag(const Heap& heap, const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) ^ heap.cookie;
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

// A small block from a free list or the current slab of its size; null
// when neither has one (the slow path then takes a new slab). Memory never
// handed out before is zero already (fresh from the system): only a block
// handed out before is zeroed again, and one handed out unzeroed loses its
// tag.
inline void* TryAllocateSmall(Heap& heap, std::size_t bytes, bool zero)
{
    const std::size_t cls = ClassOf(bytes);
    const std::size_t size = (cls + 1) * kGranule;
    if (FreeBlock* reused = heap.freeLists[cls])
    {
        heap.freeLists[cls] = reused->next;
        if (zero)
            ZeroWords(reinterpret_cast<char*>(reused), size);
        else
            reused->tag = 0;
        return reused;
    }
    Slab* slab = heap.current[cls];
    if (slab->end - slab->bump < static_cast<std::ptrdiff_t>(size))
        return nullptr;
    char* block = slab->bump;
    slab->bump += size;
#if defined(__GNUC__)
    // The blocks of a slab go out in order: the line a few blocks on is
    // fetched for writing now, so the caller's stores into it find it there.
    __builtin_prefetch(block + 4 * 64, 1);
#endif
    return block;
}

// Whether p is a block that slab handed out, free or not.
inline bool HandedOut(const Slab& slab, const char* p)
{
    const char* first = FirstBlock(slab);
    const std::size_t offset = static_cast<std::size_t>(p - first); // before first: wraps, too large
    return offset < static_cast<std::size_t>(slab.bump - first) && AtBlockStart(slab, offset);
}

// Puts the block p, handed out by slab and not free, on its free list.
inline void PushFree(Heap& heap, const Slab& slab, char* p)
{
    FreeBlock* block = reinterpret_cast<FreeBlock*>(p);
    const std::size_t cls = slab.classAfter - 1;
    block->next = heap.freeLists[cls];
    block->tag = FreeTag(heap, p);
    heap.freeLists[cls] = block;
}

// Frees a small block of the slab the last free came to, unless it may be
// free already; false for anything else, which the slow path then sorts
// out (other slabs, large blocks, and every pointer that is not a live
// block).
inline bool TryFreeSmall(Heap& heap, char* p)
{
    const Slab* slab = SlabOf(p);
    if (reinterpret_cast<std::uintptr_t>(slab) != heap.lastSlab || !HandedOut(*slab, p) ||
        reinterpret_cast<const FreeBlock*>(p)->tag == FreeTag(heap, p))
        return false;
    PushFree(heap, *slab, p);
    return true;
}

} // namespace heap
} // namespace velwin32
