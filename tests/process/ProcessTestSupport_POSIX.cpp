// SPDX-License-Identifier: BSL-1.0
// The POSIX half of the process tests' support: /proc, signals, and an
// Xvfb (and a window manager) of the test executable's own.
#include "ProcessTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts, recognises and ends processes with posix_spawn, /proc and signals, and runs the X server
// and window manager of the window tests as children. Both go through SpawnWithPipe, and ReadLine
// then blocks until the child reports on the pipe that it is ready. XServer::Get does this once
// for the whole test executable and sets DISPLAY, so it has to come before anything that opens a
// display. Stop ends and reaps these two children.
extern char** environ;

namespace velcore_test {

std::string AsSystemText(const std::string& utf8)
{
    return utf8;
}

bool ProcessExists(DWORD pid)
{
    return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0;
}

namespace {

bool IsOurChild(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold a ')', so the last one is sought. In "42 (a) b) S 7"
    // the parent's id starts four characters after it, past ") S ", and is 7. A process that is
    // gone reads as empty text and is no child.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && std::atol(stat.c_str() + close + 4) == getpid();
}

} // namespace

KillAtExit::~KillAtExit()
{
    const pid_t pid = static_cast<pid_t>(m_pid);
    if (pid > 0 && IsOurChild(pid))
        kill(pid, SIGKILL);
}

ForeignProcess::ForeignProcess(const std::vector<std::string>& argv, const std::string& program)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so this has to be a path to the file itself.
    const std::string& path = program.empty() && !argv.empty() ? argv[0] : program;
    if (!argv.empty() && posix_spawn(&pid, path.c_str(), nullptr, nullptr, args.data(), environ) == 0)
        m_dwPid = static_cast<DWORD>(pid);
}

ForeignProcess::~ForeignProcess()
{
    if (m_dwPid == 0)
        return;
    kill(static_cast<pid_t>(m_dwPid), SIGKILL);
    // Until it is reaped here the child keeps its id, even as a zombie, so the signal above cannot
    // reach another process.
    waitpid(static_cast<pid_t>(m_dwPid), nullptr, 0);
}

void Terminate(DWORD pid)
{
    kill(static_cast<pid_t>(pid), SIGTERM);
}

namespace {

// Starts program with argv; the write end of a pipe becomes descriptor
// childFd of the child, the read end is returned in readEnd.
pid_t SpawnWithPipe(const char* program, std::vector<const char*> argv, int childFd, int& readEnd)
{
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the started program; the copy that dup2 makes on
    // childFd does not carry the flag and stays open there.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
    // Standard error is silenced unless it is the pipe itself, which this open would replace.
    if (childFd != 2)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error =
        posix_spawnp(&pid, program, &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that dies gives the reader an end of file
    // instead of silence until the limit. readEnd is set only on success, so callers start it at
    // -1.
    close(fds[1]);
    if (error != 0)
    {
        close(fds[0]);
        return -1;
    }
    readEnd = fds[0];
    return pid;
}

// Reads one line from fd, waiting at most ten seconds.
std::string ReadLine(int fd)
{
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end)
    {
        pollfd waiting{fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the limit is looked at again while nothing arrives.
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        char c;
        // One byte at a time, so nothing after the newline is taken from the pipe. An end of file
        // or an error drops the unfinished line and gives an empty string.
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return std::string();
}

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "";
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = directories.find(':', start);
        const std::string directory = directories.substr(start, end == std::string::npos ? end : end - start);
        if (access((directory + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

void Stop(pid_t pid)
{
    // Needed because kill treats 0 as the caller's process group and -1 as every process it may
    // signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

XServer* XServer::Get(std::string& whyNot)
{
    static std::unique_ptr<XServer> server;
    static std::string failure;
    static bool tried = false;
    if (!tried)
    {
        // Set before the attempt, so a failed start is not repeated: later calls return null at
        // once, with a reason only if Xvfb was not found.
        tried = true;
        if (!OnPath("Xvfb"))
            failure = "Xvfb is not installed (scripts/bootstrap installs the xvfb package): window tests skipped";
        else
        {
            int readEnd = -1;
            const pid_t pid = SpawnWithPipe(
                "Xvfb", {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24"}, 3,
                readEnd);
            EXPECT_GT(pid, 0) << "Xvfb could not be started";
            const std::string number = pid > 0 ? ReadLine(readEnd) : std::string();
            if (readEnd >= 0)
                close(readEnd);
            EXPECT_FALSE(number.empty()) << "Xvfb reported no display number";
            if (!number.empty())
            {
                // The constructor is private, which rules out std::make_unique.
                server.reset(new XServer());
                server->m_server = static_cast<long>(pid);
                setenv("DISPLAY", (":" + number).c_str(), 1);
            }
            else
                Stop(pid);
        }
    }
    whyNot = failure;
    return server.get();
}

bool XServer::StartWindowManager()
{
    // With WNOHANG waitpid gives 0 while the child runs. One that has ended is reaped here, and a
    // new one is started below.
    if (m_windowManager > 0 && waitpid(static_cast<pid_t>(m_windowManager), nullptr, WNOHANG) == 0)
        return true;
    int readEnd = -1;
    const std::string program = WindowManagerProgram();
    m_windowManager = static_cast<long>(SpawnWithPipe(program.c_str(), {program.c_str()}, 1, readEnd));
    const bool ready = m_windowManager > 0 && ReadLine(readEnd) == "ready";
    if (readEnd >= 0)
        close(readEnd);
    return ready;
}

void XServer::StopWindowManager()
{
    Stop(static_cast<pid_t>(m_windowManager));
    m_windowManager = -1;
}

XServer::~XServer()
{
    // The window manager is a client of the server, so it goes first.
    Stop(static_cast<pid_t>(m_windowManager));
    Stop(static_cast<pid_t>(m_server));
}

} // namespace velcore_test

#if defined(VELCORE_TEST_HAVE_X11)
#include <X11/Xlib.h>

bool velcore_test::IsMappedOnServer(HWND window)
{
    // Opened on the first call and kept, so a later change of DISPLAY has no effect here.
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, static_cast<Window>(reinterpret_cast<UINT_PTR>(window)), &attributes) &&
           attributes.map_state != IsUnmapped;
}
#else
bool velcore_test::IsMappedOnServer(HWND)
{
    return false;
}
#endif
