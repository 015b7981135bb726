#pragma once
// Internal: the scoped lock of a class mutex of the private heaps.
#include <Poco/Mutex.h>

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
#include <sys/single_threaded.h>
#define VELCORE_KNOWS_SINGLE_THREAD 1
#endif

namespace velcore {

// Holds the class mutex for its scope, except while the process runs no
// other thread: then nothing can contend for the mutex, and the C library
// clears its single-thread flag in pthread_create before the second thread
// exists, so that thread sees every write made before it. Code under a lock
// that is not held must start no thread itself: it calls Hold first (a
// message goes to a logger whose channel may start one). Elsewhere the
// mutex is always taken.
class ClassLock
{
public:
    explicit ClassLock(Poco::Mutex& mutex) : m_rMutex(mutex), m_bHeld(!OnlyThread())
    {
        if (m_bHeld)
            m_rMutex.lock();
    }
    ~ClassLock()
    {
        if (m_bHeld)
            m_rMutex.unlock();
    }
    ClassLock(const ClassLock&) = delete;
    ClassLock& operator=(const ClassLock&) = delete;

    // Takes the mutex now if the scope does not hold it yet.
    void Hold()
    {
        if (!m_bHeld)
        {
            m_rMutex.lock();
            m_bHeld = true;
        }
    }

    // Whether the process is known to run no thread but the caller.
    static bool OnlyThread() noexcept
    {
#if defined(VELCORE_KNOWS_SINGLE_THREAD)
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }

private:
    Poco::Mutex& m_rMutex;
    bool m_bHeld;
};

} // namespace velcore
