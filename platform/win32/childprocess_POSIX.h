// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal to the POSIX Windows layer: child processes and their handles.
#include <win32/handle.h>
#include <win32/types.h>

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velwin32 {
namespace detail {

// One child started by this process. A monitor reaps it as soon as it ends
// (through its pidfd, or a waiting thread where pidfds are missing), so it
// never lingers as a zombie, whether or not handles to it remain.
class ChildProcess
{
public:
    // Starts program (a path) with argv (argv[0] included). envp null means
    // the current environment; workingDir null means the current one. Without
    // inheritHandles only descriptors 0 to 2 reach the child. Null with the
    // last error set on failure.
    static std::shared_ptr<ChildProcess> Spawn(const std::string& program, const std::vector<std::string>& argv,
                                               const std::vector<std::string>* envp, const char* workingDir,
                                               bool inheritHandles);

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // WAIT_OBJECT_0 once the child has ended, WAIT_TIMEOUT when milliseconds
    // pass first (INFINITE: no limit).
    DWORD Wait(DWORD milliseconds);
    bool HasEnded();
    // STILL_ACTIVE while running.
    DWORD ExitCode();
    // Reaps the child if it has ended; wakes every waiter then.
    void Reap();

private:
    ChildProcess(pid_t pid, int pidfd);
    void RecordEndLocked(DWORD exitCode);

    const pid_t m_pid;
    const int m_iPidfd; // -1 where pidfds are missing
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bEnded = false;
    DWORD m_dwExitCode = 0;

    friend class ChildMonitor;
};

// A process or thread handle over a child: signalled when the child ends.
class ProcessObject : public KernelObject
{
public:
    ProcessObject(std::shared_ptr<ChildProcess> child, bool isThread) : m_child(std::move(child)), m_bIsThread(isThread)
    {
    }
    DWORD Wait(DWORD milliseconds) override { return m_child->Wait(milliseconds); }
    const std::shared_ptr<ChildProcess>& Child() const { return m_child; }
    bool IsThread() const { return m_bIsThread; }

private:
    std::shared_ptr<ChildProcess> m_child;
    bool m_bIsThread;
};

// The child behind a process handle, or null (last error
// ERROR_INVALID_HANDLE).
std::shared_ptr<ChildProcess> ChildFromProcessHandle(HANDLE handle);

// The Windows rules for splitting a command line: the program name (quotes
// group, no escapes) and the arguments after it (quotes group, 2n
// backslashes before a quote give n and the quote delimits, 2n+1 give n and
// a literal quote, other backslashes are literal, "" inside quotes is a
// literal quote).
std::vector<std::string> SplitCommandLine(const char* commandLine);
// The arguments alone, every word parsed by the argument rules.
std::vector<std::string> SplitArguments(const char* arguments);

// The file to run for name: a name with a slash as it is (made absolute
// against baseDir, or the current directory); else the first executable
// regular file of that name in a PATH directory. Empty, with errorCode set
// (ENOENT, EACCES), when there is none.
std::string FindProgram(const std::string& name, const char* baseDir, int& errorCode);
// The absolute form of path against baseDir (null: the current directory).
std::string AbsolutePath(const std::string& path, const char* baseDir);

// ANSI text of an A function in UTF-8, as the system takes it; null stays
// absent.
std::optional<std::string> SystemText(const char* ansi);

} // namespace detail
} // namespace velwin32
