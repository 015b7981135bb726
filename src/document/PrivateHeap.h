#pragma once
// Internal: the class-wide private heaps of the element and string classes.
// Each class keeps a heap handle, a live count and a mutex, and routes its
// operator new and delete here. The heap is created on the first allocation
// and destroyed when the last object of the class is gone.
//
// Locking. A class's lock word (ClassLockWord) guards its heap handle and
// live count, and serialises every call on its heap. The common cases, a
// block taken or given back in place, hold the lock word alone, and nothing
// while the process runs one thread (OnlyThread). Everything else (creating
// and destroying the heap, refusals and their messages, reading the count
// for GetLiveCount) holds the class mutex throughout and the lock word
// around each access to the heap and the count: so the holder of the class
// mutex is alone with the heap whenever it looks. The class mutex is never
// taken while the lock word is held, and no message is written under the
// lock word. The four classes share no lock.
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

// The classes with private heaps, each with its place among the groups of
// DeferredReleases.
enum PrivateHeapIndex
{
    kSgmlStringHeap,
    kSgmlElementHeap,
    kXmlStringHeap,
    kXmlElementHeap,
    kPrivateHeaps
};

// A class's private heap and what guards it: the class's static members
// and the lock word beside them. The class's members make one as a
// constant where they use it, so that the inline common cases reach the
// members directly.
struct PrivateHeapClass
{
    void*& m_rHeap;
    int& m_rCount;
    Poco::Mutex& m_rMutex;
    ClassLockWord& m_rLock;
    const PrivateHeapTexts& m_rTexts;
    PrivateHeapIndex m_eIndex;
};

// The slow paths, under the class mutex. AllocateSlowly creates the heap
// when there is none and takes the block, or reports why there is none
// (tried: the heap that just refused it, or null). FinishRelease writes the
// message of a release that failed, or destroys the heap if its count is
// still below 1 (see Release).
void* AllocateSlowly(const PrivateHeapClass& cls, std::size_t size, const void* tried) noexcept;

enum class Release
{
    kDone,    // given back and counted
    kLast,    // given back; the count fell below 1: the heap goes
    kNoHeap,  // no heap, or a null pointer: the release error
    kRefused  // the heap refused it: the free error
};
void FinishRelease(const PrivateHeapClass& cls, Release result) noexcept;

// The calls on the heap, serialised: HeapAlloc and HeapFree (inline where
// the heap is ours), with the count.
inline void* AllocateInPlace(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    void* block = HeapAlloc(cls.m_rHeap, HEAP_ZERO_MEMORY | HEAP_NO_SERIALIZE, size);
    if (block)
        ++cls.m_rCount;
    return block;
}
inline Release ReleaseInPlace(const PrivateHeapClass& cls, void* p) noexcept
{
    if (!cls.m_rHeap || !p)
        return Release::kNoHeap;
    if (!HeapFree(cls.m_rHeap, HEAP_NO_SERIALIZE, p))
        return Release::kRefused;
    return --cls.m_rCount < 1 ? Release::kLast : Release::kDone;
}

// An allocation with the heap serialised, where the size is most often
// kSize (the calls then work with a known size); null, with the heap that
// refused it in tried, when the slow path must see to it.
template <std::size_t kSize>
inline void* AllocateInPlace(const PrivateHeapClass& cls, std::size_t size, const void*& tried) noexcept
{
    tried = cls.m_rHeap;
    if (!tried)
        return nullptr;
    return size == kSize ? AllocateInPlace(cls, kSize) : AllocateInPlace(cls, size);
}

// A zero-filled block of size bytes, or null (with the class's message).
// A heap is never left without objects. Inline: the operator new of each
// class reaches the heap's own common case without a call. kSize is the
// size of the class's own objects.
template <std::size_t kSize>
inline void* PrivateHeapAllocate(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    void* block;
    const void* tried;
    if (OnlyThread())
    {
        block = AllocateInPlace<kSize>(cls, size, tried);
    }
    else
    {
        cls.m_rLock.Lock();
        block = AllocateInPlace<kSize>(cls, size, tried);
        cls.m_rLock.Unlock();
    }
    return block ? block : AllocateSlowly(cls, size, tried);
}

// PrivateHeapRelease while other threads run: p waits where a walk of this
// thread gives its releases back in groups, else goes back under the lock
// word.
void ReleaseAmongThreads(const PrivateHeapClass& cls, void* p) noexcept;

// Gives p back. A null p, or a p the heap does not hold (a second release
// among them), is reported and leaves the live count alone, so that a stray
// delete can never make the heap go while objects still live in it.
inline void PrivateHeapRelease(const PrivateHeapClass& cls, void* p) noexcept
{
    if (!OnlyThread())
        return ReleaseAmongThreads(cls, p);
    const Release result = ReleaseInPlace(cls, p);
    if (result != Release::kDone)
        FinishRelease(cls, result);
}

// While one of these exists on a thread of a process that runs more than
// one, that thread's releases wait and go back to their heaps in groups,
// under one hold of the class's lock word a group; every waiting release is
// done when it ends (a process of one thread takes no lock: its releases go
// back at once). A walk that destroys many objects opens one (only the
// outermost walk of a thread: see Active), so that its objects' destructors
// still run one by one, in order, without any lock held.
class DeferredReleases
{
public:
    DeferredReleases() noexcept;
    ~DeferredReleases();
    DeferredReleases(const DeferredReleases&) = delete;
    DeferredReleases& operator=(const DeferredReleases&) = delete;

    // Whether one is open on this thread.
    static bool Active() noexcept;

    static const int kGroup = 128;
    struct Group
    {
        const PrivateHeapClass* m_pClass; // the class of the waiting blocks
        int m_iWaiting;
        void* m_apBlocks[kGroup];
    };

private:
    Group m_aGroups[kPrivateHeaps];
};

// The live count and the heap handle, read under the class mutex.
int PrivateHeapCount(const PrivateHeapClass& cls) noexcept;
void* PrivateHeapHandle(const PrivateHeapClass& cls) noexcept;

} // namespace velcore
