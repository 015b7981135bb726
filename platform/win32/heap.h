// SPDX-License-Identifier: BSL-1.0
#pragma once
// Private heaps: blocks of many sizes from memory that the heap takes from
// the system in chunks and gives back all at once when it is destroyed.
//
// Small blocks (up to 1 KiB, 16 bytes at least) are served from 64 KiB
// slabs, one block size a slab, without a header per block; a freed block
// goes to the free list of its size and is the next one handed out for that
// size. Larger blocks get a mapping of their own. Blocks are aligned to 16
// bytes, or to 8 when their rounded size is not a multiple of 16 (so no
// object can need more).
// A heap serialises its calls unless it was created with HEAP_NO_SERIALIZE
// or the call passes HEAP_NO_SERIALIZE (the caller then serialises every
// call on that heap itself).
//
// HeapAlloc and HeapFree are inline: their common cases (a block from a
// free list or the current slab, a block back to its free list) run in the
// caller without a lock when the heap's own lock is not needed. A free
// checks that the pointer is a live block of the heap: a stray or second
// free is refused and leaves the heap as it was (see heapfastpath.h).
#include <win32/heapfastpath.h>
#include <win32/types.h>

#include <functional>

#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GROWABLE 0x00000002u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u

// A new heap holding at least dwInitialSize bytes at once. dwMaximumSize 0
// makes it growable; otherwise it never holds more than that. Null (last
// error ERROR_NOT_ENOUGH_MEMORY) when the system gives no memory.
VELPLATFORM_API HANDLE HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize);
// Returns every byte of the heap to the system; its blocks and the handle
// are invalid afterwards.
VELPLATFORM_API BOOL HeapDestroy(HANDLE hHeap);

namespace velwin32 {

// The inline common cases of HeapAlloc and HeapFree: a block from a free
// list or the current slab (null where HeapAlloc would go on to its slow
// path), a block of the slab of the last free back to its free list (false
// where HeapFree would go on). For callers that keep the rest out of line.
inline LPVOID HeapAllocQuickly(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    using namespace heap;
    Heap* heap = FromHandle(hHeap);
    if (heap && dwBytes <= kMaxSmall && Unlocked(*heap, dwFlags) && !g_refusalSet.load(std::memory_order_acquire))
        return TryAllocateSmall(*heap, dwBytes, (dwFlags & kZeroMemory) != 0);
    return nullptr;
}
inline bool HeapFreeQuickly(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem)
{
    using namespace heap;
    Heap* heap = FromHandle(hHeap);
    return heap && lpMem && Unlocked(*heap, dwFlags) && TryFreeSmall(*heap, static_cast<char*>(lpMem));
}

} // namespace velwin32

// A block of dwBytes, zero-filled with HEAP_ZERO_MEMORY; null when the heap
// is full or the system gives no memory (ERROR_NOT_ENOUGH_MEMORY), or the
// handle is null (ERROR_INVALID_HANDLE). HEAP_GENERATE_EXCEPTIONS is ignored.
inline LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    if (LPVOID block = velwin32::HeapAllocQuickly(hHeap, dwFlags, dwBytes))
        return block;
    return velwin32::heap::AllocateSlowly(hHeap, dwFlags, dwBytes);
}
// Gives the block back to its heap. TRUE for a null block. FALSE (last error
// ERROR_INVALID_PARAMETER) for a pointer that is not a live block of this
// heap, a block freed twice among them; the heap is left unchanged then.
inline BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem)
{
    if (velwin32::HeapFreeQuickly(hHeap, dwFlags, lpMem))
        return TRUE;
    return velwin32::heap::FreeSlowly(hHeap, dwFlags, lpMem);
}

namespace velwin32 {

enum class HeapCall
{
    Create,
    Alloc
};

// Test hook: while set, asked before every HeapCreate (heap null) and
// HeapAlloc; when it answers true the call fails as when the system runs
// out of memory. An empty function removes it. Thread-safe.
using HeapRefusal = std::function<bool(HeapCall call, HANDLE heap, SIZE_T bytes)>;
VELPLATFORM_API void SetHeapRefusal(HeapRefusal refusal);

// The bytes the heap holds from the system; 0 for a null handle.
VELPLATFORM_API SIZE_T HeapReservedBytes(HANDLE hHeap);

} // namespace velwin32
