// SPDX-License-Identifier: BSL-1.0
#include <win32/childprocess_POSIX.h>
#include <win32/error.h>
#include <win32/process.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts child processes with posix_spawn and records how each one ends. Spawn hands the new child
// to the monitor, which learns of its end through epoll or a waiting thread and then calls Reap.
// Reap collects the status under the child's mutex, and RecordEndLocked wakes the threads blocked
// in Wait. The monitor's shared pointer keeps the object alive until then, even when no handle is
// left.
extern char** environ;

namespace velwin32 {
namespace detail {

namespace {

// A negative result covers a missing system call number, the switched-off case and a call that
// fails at run time; Watch answers all of them with a thread. The variable is read once, on the
// first call.
int OpenPidfd(pid_t pid)
{
#if defined(SYS_pidfd_open)
    // Tests run the fallback path too, by setting this variable.
    static const bool disabled = std::getenv("VELWIN32_NO_PIDFD") != nullptr;
    if (!disabled)
        return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
#endif
    return -1;
}

// An end by signal gives 128 plus the signal number, as shells report it: SIGKILL, number 9, gives
// 137.
DWORD ExitCodeFromSiginfo(const siginfo_t& info)
{
    if (info.si_code == CLD_EXITED)
        return static_cast<DWORD>(info.si_status);
    return 128u + static_cast<DWORD>(info.si_status);
}

} // namespace

// Reaps children as they end. With pidfds one thread watches them all
// through epoll; without, one thread a child blocks until it ends. The
// monitor and its thread live to process exit.
class ChildMonitor
{
public:
    static ChildMonitor& Instance()
    {
        // Never deleted, because the detached Run thread may still use the mutex and the map while
        // static objects are destroyed at exit.
        static ChildMonitor* monitor = new ChildMonitor();
        return *monitor;
    }

    void Watch(const std::shared_ptr<ChildProcess>& child)
    {
        // A pidfd that epoll does not take also ends up with a thread, so no child goes unwatched.
        if (child->m_iPidfd < 0 || !WatchPidfd(child))
            WatchWithThread(child);
    }

private:
    ChildMonitor() = default;

    bool WatchPidfd(const std::shared_ptr<ChildProcess>& child)
    {
        // Held over both the registration and the map entry. A child that has already ended makes
        // epoll report at once, and Run then waits for this lock until the entry exists.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_iEpoll < 0)
        {
            // Created with the first watched child. On failure the member stays -1, so the next
            // child tries again; once it is valid, no second thread is started.
            m_iEpoll = epoll_create1(EPOLL_CLOEXEC);
            if (m_iEpoll < 0)
                return false;
            std::thread([this] { Run(); }).detach();
        }
        epoll_event event{};
        // A pidfd becomes readable when its process ends.
        event.events = EPOLLIN;
        event.data.fd = child->m_iPidfd;
        if (epoll_ctl(m_iEpoll, EPOLL_CTL_ADD, child->m_iPidfd, &event) != 0)
            return false;
        m_mChildren[child->m_iPidfd] = child;
        return true;
    }

    static void WatchWithThread(const std::shared_ptr<ChildProcess>& child)
    {
        // The captured shared pointer keeps the child alive until the thread is done.
        std::thread([child] {
            siginfo_t info{};
            // WNOWAIT: the reaping itself happens in Reap, under the child's
            // lock, whoever gets there first.
            while (waitid(P_PID, static_cast<id_t>(child->Pid()), &info, WEXITED | WNOWAIT) == -1 && errno == EINTR)
            {
            }
            child->Reap();
        }).detach();
    }

    void Run()
    {
        int epoll;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // One copy is enough, since the descriptor does not change once it has been created.
            epoll = m_iEpoll;
        }
        for (;;)
        {
            epoll_event events[16];
            // An interrupted wait returns -1, the inner loop then does nothing and the wait starts
            // again.
            const int count = epoll_wait(epoll, events, 16, -1);
            for (int i = 0; i < count; ++i)
            {
                std::shared_ptr<ChildProcess> child;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    auto it = m_mChildren.find(events[i].data.fd);
                    if (it == m_mChildren.end())
                        continue;
                    child = it->second;
                    // An ended child's pidfd stays readable, so epoll would report it again and
                    // again if it stayed registered. Both entries go before the last shared
                    // pointer can close the descriptor, whose number the system may then reuse for
                    // another child.
                    epoll_ctl(epoll, EPOLL_CTL_DEL, it->first, nullptr);
                    m_mChildren.erase(it);
                }
                // Called without the monitor's lock, so the monitor's mutex and a child's mutex
                // are never held together.
                child->Reap();
            }
        }
    }

    std::mutex m_mutex;
    int m_iEpoll = -1;
    std::map<int, std::shared_ptr<ChildProcess>> m_mChildren;
};

ChildProcess::ChildProcess(pid_t pid, int pidfd) : m_pid(pid), m_iPidfd(pidfd) {}

ChildProcess::~ChildProcess()
{
    if (m_iPidfd >= 0)
        close(m_iPidfd);
}

std::shared_ptr<ChildProcess> ChildProcess::Spawn(const std::string& program, const std::vector<std::string>& argv,
                                                  const std::vector<std::string>* envp, const char* workingDir,
                                                  bool inheritHandles)
{
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which must stay unchanged until posix_spawn
    // returns.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> environment;
    if (envp)
    {
        for (const std::string& entry : *envp)
            environment.push_back(const_cast<char*>(entry.c_str()));
        environment.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    int error = 0;
    if (workingDir)
        error = posix_spawn_file_actions_addchdir_np(&actions, workingDir);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if (!error && !inheritHandles)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#else
    (void)inheritHandles;
#endif
    // The child starts with no blocked signals and default dispositions,
    // whatever the host set for itself.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // The spawn functions return their error number instead of setting errno, so one variable
    // carries the first failure past the cleanup below.
    if (!error)
        error = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(),
                            envp ? environment.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error)
    {
        SetLastError(error == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ErrorFromErrno(error));
        return nullptr;
    }

    std::shared_ptr<ChildProcess> child(new ChildProcess(pid, OpenPidfd(pid)));
    ChildMonitor::Instance().Watch(child);
    return child;
}

// Wait does not reap by itself; it relies on the monitor, or on another caller of Reap, to set
// m_bEnded. The predicate handles a child that ended before the call as well as spurious wakeups,
// and a time of 0 just tests the state.
DWORD ChildProcess::Wait(DWORD milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (milliseconds == INFINITE)
    {
        m_ended.wait(lock, [this] { return m_bEnded; });
        return WAIT_OBJECT_0;
    }
    return m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bEnded; })
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
}

bool ChildProcess::HasEnded()
{
    // Reaping first gives the current state even when the monitor has not yet handled the end.
    Reap();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bEnded;
}

DWORD ChildProcess::ExitCode()
{
    Reap();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bEnded ? m_dwExitCode : STILL_ACTIVE;
}

void ChildProcess::Reap()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once the child is reaped its pid may belong to another process, so waitid must not be called
    // for it again.
    if (m_bEnded)
        return;
    siginfo_t info{};
    int result;
    while ((result = waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG)) == -1 && errno == EINTR)
    {
    }
    // With WNOHANG a child that is still running also gives result 0, but leaves si_pid at 0; that
    // is why info is zeroed and the pid compared.
    if (result == 0 && info.si_pid == m_pid)
        RecordEndLocked(ExitCodeFromSiginfo(info));
    else if (result == -1 && errno == ECHILD)
        // Reaped behind our back (the host waits for any child, or ignores
        // SIGCHLD): the process has ended, its status is lost.
        RecordEndLocked(0);
}

// The caller holds m_mutex, so a waiter sees the flag and the exit code together.
void ChildProcess::RecordEndLocked(DWORD exitCode)
{
    m_dwExitCode = exitCode;
    m_bEnded = true;
    m_ended.notify_all();
}

std::shared_ptr<ChildProcess> ChildFromProcessHandle(HANDLE handle)
{
    const auto object = std::dynamic_pointer_cast<ProcessObject>(ObjectFromHandle(handle));
    // A thread handle carries a child too, but is refused where a process is asked for.
    if (!object || object->IsThread())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object->Child();
}

} // namespace detail
} // namespace velwin32
