// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: what serialises the calls on the private heap of a class.
#include <atomic>
#include <cstdint>

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
#include <sys/single_threaded.h>
#define VELCORE_KNOWS_SINGLE_THREAD 1
#endif

namespace velcore {

// Whether the process is known to run no thread but the caller: then
// nothing can contend for a heap, and the C library clears its
// single-thread flag in pthread_create before the second thread exists,
// so that thread sees every write made before it. Code that skips a lock
// on this answer must start no thread before it is done. Elsewhere the
// answer is always false.
inline bool OnlyThread() noexcept
{
#if defined(VELCORE_KNOWS_SINGLE_THREAD)
    return __libc_single_threaded != 0;
#else
    return false;
#endif
}

// A number for the calling thread, never given to another thread; 0 for none.
#if defined(__GNUC__)
extern __thread std::uintptr_t t_uThreadNumber
#if defined(__ELF__)
    __attribute__((tls_model("initial-exec")))
#endif
    ;
std::uintptr_t NumberThisThread() noexcept;
inline std::uintptr_t ThisThread() noexcept
{
    const std::uintptr_t number = t_uThreadNumber;
    return number ? number : NumberThisThread();
}
// ThisThread, or 0 while the thread has none yet.
inline std::uintptr_t KnownThisThread() noexcept
{
    return t_uThreadNumber;
}
#else
std::uintptr_t ThisThread() noexcept;
inline std::uintptr_t KnownThisThread() noexcept
{
    return ThisThread();
}
#endif

// Whether a thread can make every other thread of the process pass a full
// memory barrier (Linux's membarrier, Windows' FlushProcessWriteBuffers).
bool CanStopOthersReordering() noexcept;

// The lock word of a class: it guards the class's heap handle and live
// count. Taking it costs one atomic exchange and giving it back a store; a
// thread that finds it taken spins a little, then yields until it is free
// (it is held for a few dozen instructions). Constant-initialised, so
// objects may come and go in static constructors and destructors.
//
// The class's heap is biased to the first thread that uses it while other
// threads run, as long as no other thread uses it too: that owner's common
// cases (EnterAsOwner) take no lock and cost no atomic instruction. It
// marks itself inside a call and then looks whether the class is shared;
// the first other thread (Lock) marks the class shared for good, makes
// every thread pass a full barrier, and waits until the owner is outside:
// so either the owner sees the mark or the other sees the owner inside.
// Other threads wait for that before they take the lock word, and from then
// on everyone takes it. Where no thread can make the others pass a barrier,
// no thread owns the class.
class ClassLockWord
{
public:
    constexpr ClassLockWord() noexcept : m_bLocked(false), m_uOwner(0), m_iShared(kNotShared), m_bInside(false) {}
    ClassLockWord(const ClassLockWord&) = delete;
    ClassLockWord& operator=(const ClassLockWord&) = delete;

    // Takes the lock word, once the class is shared if the caller is not
    // its owner and other threads run.
    void Lock() noexcept
    {
        if (!OnlyThread() && m_iShared.load(std::memory_order_acquire) != kShared &&
            m_uOwner.load(std::memory_order_relaxed) != ThisThread())
            Share();
        if (m_bLocked.exchange(true, std::memory_order_acquire))
            WaitAndLock();
    }
    void Unlock() noexcept { m_bLocked.store(false, std::memory_order_release); }

    // True when the caller owns the class and no other thread uses it:
    // it is then alone with the heap until LeaveAsOwner. False otherwise,
    // with nothing held. Calls nothing: ClaimAndEnter makes an owner.
    bool EnterAsOwner() noexcept
    {
        const std::uintptr_t owner = m_uOwner.load(std::memory_order_relaxed);
        if (owner == 0 || owner != KnownThisThread())
            return false;
        m_bInside.store(true, std::memory_order_relaxed);
        // Only the compiler is kept from moving the look below before the
        // mark; the processor is, by the other thread's barrier.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (m_iShared.load(std::memory_order_relaxed) == kNotShared)
            return true;
        m_bInside.store(false, std::memory_order_release);
        return false;
    }
    void LeaveAsOwner() noexcept { m_bInside.store(false, std::memory_order_release); }

    // EnterAsOwner once the caller has become the owner, where the class
    // has none yet and is not shared.
    bool ClaimAndEnter() noexcept;

    // EnterAsOwner or ClaimAndEnter, else Lock; Leave gives back what Enter
    // took.
    bool Enter() noexcept
    {
        if (EnterAsOwner() || ClaimAndEnter())
            return true;
        Lock();
        return false;
    }
    void Leave(bool asOwner) noexcept
    {
        if (asOwner)
            LeaveAsOwner();
        else
            Unlock();
    }

private:
    void WaitAndLock() noexcept;
    void Share() noexcept;

    std::atomic<bool> m_bLocked;
    std::atomic<std::uintptr_t> m_uOwner; // ThisThread of the owner, 0 while none
    // Whether another thread than the owner uses the class: kSharing while
    // the first such thread waits for the owner to be outside, kShared once
    // it is (then no call without the lock word can be under way).
    enum : int
    {
        kNotShared,
        kSharing,
        kShared
    };
    std::atomic<int> m_iShared;
    std::atomic<bool> m_bInside; // the owner is in a call without the lock word
};

} // namespace velcore
