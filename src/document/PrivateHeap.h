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
};

// The heap's own common cases, which need no more than the caller's
// serialisation. Our POSIX heap: the inline parts of HeapAlloc and HeapFree
// (null or false leaves the rest to the full call). Windows: the full calls.
#if defined(_WIN32)
constexpr bool kQuickCallsAreFull = true;
inline void* QuickAllocate(void* heap, std::size_t size) noexcept
{
    return HeapAlloc(heap, HEAP_ZERO_MEMORY | HEAP_NO_SERIALIZE, size);
}
inline bool QuickFree(void* heap, void* p) noexcept
{
    return HeapFree(heap, HEAP_NO_SERIALIZE, p) != FALSE;
}
#else
constexpr bool kQuickCallsAreFull = false;
inline void* QuickAllocate(void* heap, std::size_t size) noexcept
{
    return velwin32::HeapAllocQuickly(heap, HEAP_ZERO_MEMORY | HEAP_NO_SERIALIZE, size);
}
inline bool QuickFree(void* heap, void* p) noexcept
{
    return velwin32::HeapFreeQuickly(heap, HEAP_NO_SERIALIZE, p);
}
#endif

// The slow paths, under the class mutex. AllocateSlowly creates the heap
// when there is none and takes the block, or reports that there is none.
// ReleaseSlowly gives back a block that the common case did not (tried: the
// heap it tried, or null), or reports it. HeapEmptied destroys the heap if
// the count is still below 1.
void* AllocateSlowly(const PrivateHeapClass& cls, std::size_t size) noexcept;
void ReleaseSlowly(const PrivateHeapClass& cls, void* p, const void* tried) noexcept;
void HeapEmptied(const PrivateHeapClass& cls) noexcept;

// The common case of an allocation, with the heap serialised: a counted
// block, or null when the slow path must see to it.
inline void* AllocateInPlace(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    void* heap = cls.m_rHeap;
    if (!heap)
        return nullptr;
    void* block = QuickAllocate(heap, size);
    if (block)
        ++cls.m_rCount;
    return block;
}

// A zero-filled block of size bytes, or null (with the class's message).
// A heap is never left without objects. Inline: the operator new of each
// class reaches the heap's own common case without a call.
inline void* PrivateHeapAllocate(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    void* block;
    if (OnlyThread())
    {
        block = AllocateInPlace(cls, size);
    }
    else
    {
        cls.m_rLock.Lock();
        block = AllocateInPlace(cls, size);
        cls.m_rLock.Unlock();
    }
    return block ? block : AllocateSlowly(cls, size);
}

enum class Release
{
    kDone,   // given back and counted
    kSlowly, // not given back: the slow path must see to it
    kLast    // given back; the count fell below 1 (the heap goes)
};

// The common case of a release, with the heap serialised.
inline Release ReleaseInPlace(const PrivateHeapClass& cls, void* p) noexcept
{
    void* heap = cls.m_rHeap;
    if (!heap || !p || !QuickFree(heap, p))
        return Release::kSlowly;
    return --cls.m_rCount < 1 ? Release::kLast : Release::kDone;
}

// Puts p among the waiting releases of the DeferredReleases open on this
// thread; false when none is open (or p is null).
bool Defer(const PrivateHeapClass& cls, void* p) noexcept;

// Gives p back. A null p, or a p the heap does not hold (a second release
// among them), is reported and leaves the live count alone, so that a stray
// delete can never make the heap go while objects still live in it.
inline void PrivateHeapRelease(const PrivateHeapClass& cls, void* p) noexcept
{
    Release result;
    const void* tried;
    if (OnlyThread())
    {
        tried = cls.m_rHeap;
        result = ReleaseInPlace(cls, p);
    }
    else
    {
        if (Defer(cls, p))
            return;
        cls.m_rLock.Lock();
        tried = cls.m_rHeap;
        result = ReleaseInPlace(cls, p);
        cls.m_rLock.Unlock();
    }
    if (result == Release::kSlowly)
        ReleaseSlowly(cls, p, tried);
    else if (result == Release::kLast)
        HeapEmptied(cls);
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

    static const int kClasses = 4;
    static const int kGroup = 128;
    struct Group
    {
        const PrivateHeapClass* m_pClass; // null: not in use yet
        int m_iWaiting;
        void* m_apBlocks[kGroup];
    };

private:
    Group m_aGroups[kClasses];
};

// The live count and the heap handle, read under the class mutex.
int PrivateHeapCount(const PrivateHeapClass& cls) noexcept;
void* PrivateHeapHandle(const PrivateHeapClass& cls) noexcept;

} // namespace velcore
