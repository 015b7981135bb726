// SPDX-License-Identifier: BSL-1.0
#include "document/PrivateHeap.h"

#include <DebugStream/DebugStream.h>
#include <win32/win32.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace velcore {

#if defined(__GNUC__)
__thread std::uintptr_t t_uThreadNumber
#if defined(__ELF__)
    __attribute__((tls_model("initial-exec")))
#endif
    = 0;
#endif

namespace {

std::atomic<std::uintptr_t> g_uThreadsNumbered{0};

// 1 when a thread can make the others pass a barrier, 2 when not, 0 until
// known.
std::atomic<int> g_iBarrierKnown{0};

// Makes every thread of the process pass a full memory barrier. A process
// that was forked may have to register again; the slow global kind needs no
// registration. A lock word must not be used without it.
void StopOthersReordering() noexcept
{
#if defined(_WIN32)
    FlushProcessWriteBuffers();
#elif defined(__linux__)
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 &&
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0) == 0)
        return;
    std::abort();
#endif
}

} // namespace

#if defined(__GNUC__)
std::uintptr_t NumberThisThread() noexcept
{
    t_uThreadNumber = g_uThreadsNumbered.fetch_add(1, std::memory_order_relaxed) + 1;
    return t_uThreadNumber;
}
#else
std::uintptr_t ThisThread() noexcept
{
    thread_local std::uintptr_t number = g_uThreadsNumbered.fetch_add(1, std::memory_order_relaxed) + 1;
    return number;
}
#endif

bool CanStopOthersReordering() noexcept
{
    int known = g_iBarrierKnown.load(std::memory_order_acquire);
    if (known == 0)
    {
#if defined(_WIN32)
        known = 1;
#elif defined(__linux__)
        // The process registers once for the fast kind of barrier; a kernel
        // without it, or a filter that refuses the call, leaves the lock
        // word to every thread.
        known = syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 ? 1 : 2;
#else
        known = 2;
#endif
        g_iBarrierKnown.store(known, std::memory_order_release);
    }
    return known == 1;
}

void ClassLockWord::WaitAndLock() noexcept
{
    for (int spins = 0;;)
    {
        while (m_bLocked.load(std::memory_order_relaxed))
        {
            if (++spins > 64)
                std::this_thread::yield();
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
            else
                __builtin_ia32_pause();
#endif
        }
        if (!m_bLocked.exchange(true, std::memory_order_acquire))
            return;
    }
}

bool ClassLockWord::ClaimAndEnter() noexcept
{
    if (m_iShared.load(std::memory_order_relaxed) != kNotShared || !CanStopOthersReordering())
        return false;
    std::uintptr_t none = 0;
    m_uOwner.compare_exchange_strong(none, ThisThread(), std::memory_order_relaxed);
    return EnterAsOwner();
}

void ClassLockWord::Share() noexcept
{
    int state = kNotShared;
    if (m_iShared.compare_exchange_strong(state, kSharing, std::memory_order_seq_cst))
    {
        // An owner, present or to come, either sees the mark or is seen
        // inside.
        if (CanStopOthersReordering())
            StopOthersReordering();
        while (m_bInside.load(std::memory_order_acquire))
            std::this_thread::yield();
        m_iShared.store(kShared, std::memory_order_release);
        return;
    }
    while (m_iShared.load(std::memory_order_acquire) != kShared)
        std::this_thread::yield();
}

namespace {

// Holds a class's lock word for its scope, where not let go early.
class HeldLockWord
{
public:
    explicit HeldLockWord(ClassLockWord& lock) : m_rLock(lock), m_bHeld(true) { lock.Lock(); }
    ~HeldLockWord() { Unlock(); }
    HeldLockWord(const HeldLockWord&) = delete;
    HeldLockWord& operator=(const HeldLockWord&) = delete;
    void Lock()
    {
        if (!m_bHeld)
            m_rLock.Lock();
        m_bHeld = true;
    }
    void Unlock()
    {
        if (m_bHeld)
            m_rLock.Unlock();
        m_bHeld = false;
    }

private:
    ClassLockWord& m_rLock;
    bool m_bHeld;
};

// Takes the heap out of the class, if there is one and no object is left:
// the caller destroys it once the lock word is free. The lock word is held.
void* DetachIfEmpty(const PrivateHeapClass& cls) noexcept
{
    void* heap = cls.m_rCount < 1 ? cls.m_rHeap : nullptr;
    if (heap)
        cls.m_rHeap = nullptr;
    return heap;
}

// The heap's full calls with the count, the lock word held (or the process
// alone).
void* AllocateLocked(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    void* block = HeapAlloc(cls.m_rHeap, kAllocFlags, size);
    if (block)
        ++cls.m_rCount;
    return block;
}

// The same for a release.
Release ReleaseLocked(const PrivateHeapClass& cls, void* p) noexcept
{
    if (!cls.m_rHeap || !p)
        return Release::kNoHeap;
    if (!HeapFree(cls.m_rHeap, HEAP_NO_SERIALIZE, p))
        return Release::kRefused;
    return --cls.m_rCount < 1 ? Release::kLast : Release::kDone;
}

// A release the common case did not take, the lock word held: the full
// call, where the common case did not make it already.
Release ReleaseAfterQuick(const PrivateHeapClass& cls, void* p) noexcept
{
    if (kQuickCallsAreFull && cls.m_rHeap && p)
        return Release::kRefused;
    return ReleaseLocked(cls, p);
}

} // namespace

void* AllocateSlowly(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    // The heap's own slow path first (a new slab, a large block; where the
    // common case made the full call, a second try, which does no harm).
    const void* tried;
    {
        HeldLockWord lock(cls.m_rLock);
        tried = cls.m_rHeap;
        void* block = tried ? AllocateLocked(cls, size) : nullptr;
        if (block)
            return block;
    }
    Poco::Mutex::ScopedLock guard(cls.m_rMutex);
    HeldLockWord lock(cls.m_rLock);
    if (!cls.m_rHeap && cls.m_rCount == 0)
    {
        // Others wait for the class mutex to make one: the lock word is free
        // while the system maps the heap's first chunk.
        lock.Unlock();
        void* heap = HeapCreate(0, 0x10000, 0);
        if (!heap)
            DebugStream::acqFlux(nullptr) << cls.m_rTexts.m_pCreationFailed;
        lock.Lock();
        cls.m_rHeap = heap;
        tried = nullptr;
    }
    // A heap that came since is asked; the one that refused is not asked
    // again.
    void* block = cls.m_rHeap && cls.m_rHeap != tried ? AllocateLocked(cls, size) : nullptr;
    if (block)
        return block;
    // No object: no heap.
    void* empty = DetachIfEmpty(cls);
    lock.Unlock();
    DebugStream::acqFlux(nullptr) << cls.m_rTexts.m_pAllocFailed;
    if (empty)
        HeapDestroy(empty);
    return nullptr;
}

void ReleaseSlowly(const PrivateHeapClass& cls, void* p) noexcept
{
    Release result;
    {
        HeldLockWord lock(cls.m_rLock);
        result = ReleaseAfterQuick(cls, p);
    }
    if (result != Release::kDone)
        FinishRelease(cls, result);
}

void FinishRelease(const PrivateHeapClass& cls, Release result) noexcept
{
    Poco::Mutex::ScopedLock guard(cls.m_rMutex);
    if (result == Release::kNoHeap)
    {
        DebugStream::acqFlux(nullptr) << cls.m_rTexts.m_pReleaseError;
    }
    else if (result == Release::kRefused)
    {
        DebugStream::acqFlux(nullptr) << cls.m_rTexts.m_pFreeFailed;
    }
    else if (result == Release::kLast)
    {
        // An allocation since may have kept the heap.
        HeldLockWord lock(cls.m_rLock);
        void* empty = DetachIfEmpty(cls);
        lock.Unlock();
        if (empty)
            HeapDestroy(empty);
    }
}

namespace {

using Group = DeferredReleases::Group;

// The groups of the DeferredReleases open on this thread, or null. In the
// initial TLS block: releases reach it without a call.
#if defined(__ELF__)
thread_local Group* t_pGroups __attribute__((tls_model("initial-exec"))) = nullptr;
#else
thread_local Group* t_pGroups = nullptr;
#endif

// Gives the group's blocks back in order under one hold of the lock word;
// a block the common case does not take, and a heap whose last object
// went, are seen to in turn without it.
void ReleaseGroup(Group& group) noexcept
{
    const PrivateHeapClass& cls = *group.m_pClass;
    int i = 0;
    while (i < group.m_iWaiting)
    {
        Release result = Release::kDone;
        const bool asOwner = cls.m_rLock.Enter();
        while (i < group.m_iWaiting && result == Release::kDone)
        {
            void* p = group.m_apBlocks[i++];
            result = ReleaseInPlace(cls, p);
            if (result == Release::kRefused)
                result = ReleaseAfterQuick(cls, p);
        }
        cls.m_rLock.Leave(asOwner);
        if (result != Release::kDone)
            FinishRelease(cls, result);
    }
    group.m_iWaiting = 0;
}

// Puts p among the waiting releases of the DeferredReleases open on this
// thread; false when none is open (or p is null).
bool Defer(const PrivateHeapClass& cls, void* p) noexcept
{
    Group* groups = t_pGroups;
    if (!groups || !p)
        return false;
    Group& group = groups[cls.m_eIndex];
    if (group.m_iWaiting == DeferredReleases::kGroup)
        ReleaseGroup(group);
    group.m_pClass = &cls;
    group.m_apBlocks[group.m_iWaiting++] = p;
    return true;
}

} // namespace

void* AllocateUnderLock(const PrivateHeapClass& cls, std::size_t size) noexcept
{
    const bool asOwner = cls.m_rLock.ClaimAndEnter();
    if (!asOwner)
        cls.m_rLock.Lock();
    void* block = cls.m_rHeap ? AllocateLocked(cls, size) : nullptr;
    cls.m_rLock.Leave(asOwner);
    return block ? block : AllocateSlowly(cls, size);
}

void ReleaseUnderLock(const PrivateHeapClass& cls, void* p) noexcept
{
    const bool asOwner = cls.m_rLock.ClaimAndEnter();
    if (!asOwner)
    {
        if (Defer(cls, p))
            return;
        cls.m_rLock.Lock();
    }
    Release result = ReleaseInPlace(cls, p);
    if (result == Release::kRefused)
        result = ReleaseAfterQuick(cls, p);
    cls.m_rLock.Leave(asOwner);
    if (result != Release::kDone)
        FinishRelease(cls, result);
}

DeferredReleases::DeferredReleases() noexcept
{
    for (Group& group : m_aGroups)
    {
        group.m_pClass = nullptr;
        group.m_iWaiting = 0;
    }
    if (!t_pGroups)
        t_pGroups = m_aGroups;
}

DeferredReleases::~DeferredReleases()
{
    if (t_pGroups != m_aGroups)
        return;
    t_pGroups = nullptr;
    for (Group& group : m_aGroups)
        if (group.m_iWaiting)
            ReleaseGroup(group);
}

bool DeferredReleases::Active() noexcept
{
    return t_pGroups != nullptr;
}

int PrivateHeapCount(const PrivateHeapClass& cls) noexcept
{
    Poco::Mutex::ScopedLock guard(cls.m_rMutex);
    HeldLockWord lock(cls.m_rLock);
    return cls.m_rCount;
}

void* PrivateHeapHandle(const PrivateHeapClass& cls) noexcept
{
    Poco::Mutex::ScopedLock guard(cls.m_rMutex);
    HeldLockWord lock(cls.m_rLock);
    return cls.m_rHeap;
}

} // namespace velcore
