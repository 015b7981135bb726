#pragma once
// Internal: the class-wide private heaps of the element and string classes.
// Each class keeps a heap handle, a live count and a mutex, and routes its
// operator new and delete here. The heap is created on the first allocation
// and destroyed when the last object of the class is gone.
#include "document/ClassLock.h"

#include <Poco/Mutex.h>
#include <win32/win32.h>

#include <cstddef>

namespace velcore {

// The texts a class writes to the default debug stream.
struct PrivateHeapTexts
{
    const char* m_pCreationFailed;
    const char* m_pAllocFailed;
    const char* m_pFreeFailed;
    const char* m_pReleaseError;
};

// The class's private heap state.
struct PrivateHeapState
{
    void*& m_rHeap;
    int& m_rCount;
    Poco::Mutex& m_rMutex;
    const PrivateHeapTexts& m_rTexts;
};

// The parts of PrivateHeapAllocate that are not its common case, under
// the caller's lock of the class mutex (they hold it: see ClassLock). The
// first creates the heap and takes the block, the second reports a block
// the heap did not give.
void* CreateHeapAndAllocate(const PrivateHeapState& state, ClassLock& lock, std::size_t size) noexcept;
void* AllocationFailed(const PrivateHeapState& state, ClassLock& lock) noexcept;

// A zero-filled block of size bytes, or null (with the class's message).
// A heap is never left without objects. Inline: the operator new of each
// class reaches the heap's own fast path without a call.
inline void* PrivateHeapAllocate(const PrivateHeapState& state, std::size_t size) noexcept
{
    ClassLock lock(state.m_rMutex);
    if (!state.m_rHeap)
        return CreateHeapAndAllocate(state, lock, size);
    // The class mutex serialises every call on the class's heap, so the
    // heap need not lock as well.
    void* block = HeapAlloc(state.m_rHeap, HEAP_ZERO_MEMORY | HEAP_NO_SERIALIZE, size);
    if (!block)
        return AllocationFailed(state, lock);
    ++state.m_rCount;
    return block;
}

// Gives p back. A null p, or a p the heap does not hold, is reported and
// leaves the live count alone, so that a stray delete can never make the
// heap go while objects still live in it.
void PrivateHeapRelease(const PrivateHeapState& state, void* p) noexcept;

// While one of these exists on a thread, that thread's releases wait and go
// back to their heaps in groups, under one lock of the class mutex a group;
// every waiting release is done when it ends. A walk that destroys many
// objects opens one (only the outermost walk of a thread: see Active), so
// that its objects' destructors still run one by one, in order, without
// any class mutex held.
class DeferredReleases
{
public:
    DeferredReleases() noexcept;
    ~DeferredReleases();
    DeferredReleases(const DeferredReleases&) = delete;
    DeferredReleases& operator=(const DeferredReleases&) = delete;

    // Whether one is open on this thread.
    static bool Active() noexcept;

    static const int kClasses = 4;
    static const int kGroup = 128;
    struct Group
    {
        void** m_pHeap; // the class's heap handle: tells the classes apart
        int* m_pCount;
        Poco::Mutex* m_pMutex;
        const PrivateHeapTexts* m_pTexts;
        int m_iWaiting;
        void* m_apBlocks[kGroup];
    };

private:
    Group m_aGroups[kClasses];
};

// The live count and the heap handle, read under the mutex.
int PrivateHeapCount(const PrivateHeapState& state) noexcept;
void* PrivateHeapHandle(const PrivateHeapState& state) noexcept;

} // namespace velcore
