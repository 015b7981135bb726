// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: the class-wide private heaps of the element and string classes.
// Each class keeps a heap handle, a live count and a mutex, and routes its
// operator new and delete here. The heap is created on the first allocation
// and destroyed when the last object of the class is gone.
//
// Locking. A class's lock word (ClassLockWord) guards its heap handle and
// live count, and serialises every call on its heap: HeapAlloc and HeapFree
// run under it, or under nothing while the process runs one thread
// (OnlyThread) or the caller owns the class (see ClassLockWord). Creating
// and destroying the heap, the messages, and reading the count for
// GetLiveCount hold the class mutex throughout and the lock word around
// each access to the heap and the count: so the holder of the class mutex
// is alone with the heap whenever it looks. The class mutex is never taken
// while the lock word is held, and no message is written under the lock
// word. The four classes share no lock.
#include "document/ClassLock.h"

#include <Poco/Mutex.h>
#include <win32/win32.h>

#include <cstddef>

// The common cases go into each class's operator new and delete whole,
// whatever the compiler's estimate of their size.
#if defined(__GNUC__)
#define VELCORE_HEAP_INLINE inline __attribute__((always_inline))
#else
#define VELCORE_HEAP_INLINE inline
#endif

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

// The heap's own common cases, with the heap serialised by the caller:
// our POSIX heap's inline parts of HeapAlloc and HeapFree (null or false
// leaves the rest to the full call), or Windows' full calls.
constexpr DWORD kAllocFlags = HEAP_ZERO_MEMORY | HEAP_NO_SERIALIZE;
#if defined(_WIN32)
constexpr bool kQuickCallsAreFull = true;
inline void* QuickAllocate(void* heap, std::size_t size) noexcept
{
    return HeapAlloc(heap, kAllocFlags, size);
}
inline bool QuickFree(void* heap, void* p) noexcept
{
    return HeapFree(heap, HEAP_NO_SERIALIZE, p) != FALSE;
}
#else
constexpr bool kQuickCallsAreFull = false;
inline void* QuickAllocate(void* heap, std::size_t size) noexcept
{
    return velwin32::HeapAllocQuickly(heap, kAllocFlags, size);
}
inline bool QuickFree(void* heap, void* p) noexcept
{
    return velwin32::HeapFreeQuickly(heap, HEAP_NO_SERIALIZE, p);
}
#endif

enum class Release
{
    kDone,    // given back and counted
    kLast,    // given back; the count fell below 1: the heap goes
    kNoHeap,  // no heap, or a null pointer: the release error
    kRefused  // the heap refused it: the free error
};

// The out-of-line parts. AllocateSlowly: the full allocation under the lock
// word, then under the class mutex the creation of the heap, or the
// message. ReleaseSlowly: the full release under the lock word, then what
// FinishRelease does. FinishRelease, under the class mutex: the message of
// a release that failed, or the heap destroyed if its count is still below
// 1.
void* AllocateSlowly(const PrivateHeapClass& cls, std::size_t size) noexcept;
void ReleaseSlowly(const PrivateHeapClass& cls, void* p) noexcept;
void FinishRelease(const PrivateHeapClass& cls, Release result) noexcept;

// The common case of an allocation, where the size is most often kSize (the
// heap's calls then work with a known size): a counted block, or null.
template <std::size_t kSize>
VELCORE_HEAP_INLINE void* AllocateInPlace(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    void* heap = cls.m_rHeap;
    if (!heap)
        return nullptr;
    void* block = size == kSize ? QuickAllocate(heap, kSize) : QuickAllocate(heap, size);
    if (block)
        ++cls.m_rCount;
    return block;
}

// The common case of a release: given back and counted (kDone or kLast),
// or kRefused where the full call must see to it.
VELCORE_HEAP_INLINE Release ReleaseInPlace(const PrivateHeapClass& cls, void* p) noexcept
{
    void* heap = cls.m_rHeap;
    if (!heap || !p || !QuickFree(heap, p))
        return Release::kRefused;
    return --cls.m_rCount < 1 ? Release::kLast : Release::kDone;
}

// PrivateHeapAllocate while other threads run and the caller does not own
// the class: as its new owner if it can be one, else under the lock word.
void* AllocateUnderLock(const PrivateHeapClass& cls, std::size_t size) noexcept;

// A zero-filled block of size bytes, or null (with the class's message).
// A heap is never left without objects. Inline: the operator new of each
// class reaches the heap's own common case without a call, alone in the
// process or as the class's owner. kSize is the size of the class's own
// objects.
template <std::size_t kSize>
VELCORE_HEAP_INLINE void* PrivateHeapAllocate(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    void* block;
    if (OnlyThread())
    {
        block = AllocateInPlace<kSize>(cls, size);
    }
    else
    {
        if (!cls.m_rLock.EnterAsOwner())
            return AllocateUnderLock(cls, size);
        block = AllocateInPlace<kSize>(cls, size);
        cls.m_rLock.LeaveAsOwner();
    }
    return block ? block : AllocateSlowly(cls, size);
}

// PrivateHeapRelease while other threads run and the caller does not own
// the class: as its new owner if it can be one; else p waits where a walk
// of this thread gives its releases back in groups, or goes back under the
// lock word.
void ReleaseUnderLock(const PrivateHeapClass& cls, void* p) noexcept;

// Gives p back. A null p, or a p the heap does not hold (a second release
// among them), is reported and leaves the live count alone, so that a stray
// delete can never make the heap go while objects still live in it.
VELCORE_HEAP_INLINE void PrivateHeapRelease(const PrivateHeapClass& cls, void* p) noexcept
{
    Release result;
    if (OnlyThread())
    {
        result = ReleaseInPlace(cls, p);
    }
    else
    {
        if (!cls.m_rLock.EnterAsOwner())
            return ReleaseUnderLock(cls, p);
        result = ReleaseInPlace(cls, p);
        cls.m_rLock.LeaveAsOwner();
    }
    if (result == Release::kRefused)
        return ReleaseSlowly(cls, p);
    if (result == Release::kLast)
        return FinishRelease(cls, result);
}

// While one of these exists on a thread, that thread's releases that would
// take a class's lock word wait and go back to their heaps in groups, under
// one hold of the lock word a group; every waiting release is done when it
// ends (a process of one thread and a class's owner take no lock: their
// releases go back at once). A walk that destroys many objects opens one
// (only the outermost walk of a thread: see Active), so that its objects'
// destructors still run one by one, in order, without any lock held.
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
