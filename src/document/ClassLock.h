#pragma once
// Internal: what serialises the calls on the private heap of a class.
#include <atomic>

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

// The lock word of a class: it guards the class's heap handle and live
// count. Taking it costs one atomic exchange and giving it back a store; a
// thread that finds it taken spins a little, then yields until it is free
// (it is held for a few dozen instructions). Constant-initialised, so
// objects may come and go in static constructors and destructors.
class ClassLockWord
{
public:
    constexpr ClassLockWord() noexcept : m_bLocked(false) {}
    ClassLockWord(const ClassLockWord&) = delete;
    ClassLockWord& operator=(const ClassLockWord&) = delete;

    void Lock() noexcept
    {
        if (m_bLocked.exchange(true, std::memory_order_acquire))
            WaitAndLock();
    }
    void Unlock() noexcept { m_bLocked.store(false, std::memory_order_release); }

private:
    void WaitAndLock() noexcept;

    std::atomic<bool> m_bLocked;
};

} // namespace velcore
