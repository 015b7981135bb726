#include "ProcessTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace velcore_test {

std::string ChildProgram()
{
    return VEL_CHILD_PROGRAM;
}

std::string WindowsProgram()
{
    return VEL_WINDOWS_PROGRAM;
}

std::string UniqueWindowsProgram()
{
    static TempDir dir;
    static const std::string path = [] {
        const std::string copy = dir.File("velwin_" + std::to_string(getpid()));
        WriteFile(copy, ReadFile(WindowsProgram()), true);
        return copy;
    }();
    return path;
}

std::string FileNamePart(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string NtvdmProgram()
{
    return VEL_NTVDM_PROGRAM;
}

std::string WindowManagerProgram()
{
    return VEL_WM_PROGRAM;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ProcessExists(pid_t pid)
{
    return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0;
}

namespace {

bool IsOurChild(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && std::atol(stat.c_str() + close + 4) == getpid();
}

} // namespace

KillAtExit::~KillAtExit()
{
    if (m_pid > 0 && IsOurChild(m_pid))
        kill(m_pid, SIGKILL);
}

StartedProcess::StartedProcess(const std::string& commandLine)
{
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    m_bStarted = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info) != 0;
}

StartedProcess::~StartedProcess()
{
    if (!m_bStarted)
        return;
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
        kill(static_cast<pid_t>(m_info.dwProcessId), SIGKILL);
    WaitForSingleObject(m_info.hProcess, 10000);
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

ForeignProcess::ForeignProcess(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (argv.empty() || posix_spawn(&m_pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0)
        m_pid = -1;
}

ForeignProcess::~ForeignProcess()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

TempDir::TempDir()
{
    char pattern[] = "/tmp/velcore-process-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_sPath = made ? made : "/tmp";
}

TempDir::~TempDir()
{
    if (m_sPath == "/tmp")
        return;
    nftw(
        m_sPath.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 8,
        FTW_DEPTH | FTW_PHYS);
}

std::string ReadFile(const std::string& path)
{
    std::string content;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return content;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, count);
    std::fclose(file);
    return content;
}

void WriteFile(const std::string& path, const std::string& content, bool executable)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    chmod(path.c_str(), executable ? 0755 : 0644);
}

std::vector<std::string> SplitFields(const std::string& content)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = content.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(content.substr(start, end - start));
    return fields;
}

namespace {

// Starts program with argv; the write end of a pipe becomes descriptor
// childFd of the child, the read end is returned in readEnd.
pid_t SpawnWithPipe(const char* program, std::vector<const char*> argv, int childFd, int& readEnd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
    if (childFd != 2)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error =
        posix_spawnp(&pid, program, &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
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
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        char c;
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
                server.reset(new XServer());
                server->m_server = pid;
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
    if (m_windowManager > 0 && waitpid(m_windowManager, nullptr, WNOHANG) == 0)
        return true;
    int readEnd = -1;
    const std::string program = WindowManagerProgram();
    m_windowManager = SpawnWithPipe(program.c_str(), {program.c_str()}, 1, readEnd);
    const bool ready = m_windowManager > 0 && ReadLine(readEnd) == "ready";
    if (readEnd >= 0)
        close(readEnd);
    return ready;
}

void XServer::StopWindowManager()
{
    Stop(m_windowManager);
    m_windowManager = -1;
}

XServer::~XServer()
{
    Stop(m_windowManager);
    Stop(m_server);
}

void XServerTest::SetUp()
{
    std::string whyNot;
    m_pServer = XServer::Get(whyNot);
    if (!m_pServer && !whyNot.empty())
        GTEST_SKIP() << whyNot;
    ASSERT_NE(m_pServer, nullptr);
}

std::vector<HWND> WindowsOf(DWORD pid)
{
    struct S_Search
    {
        DWORD m_pid;
        std::vector<HWND> m_windows;
    } search{pid, {}};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* found = reinterpret_cast<S_Search*>(lParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == found->m_pid)
                found->m_windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.m_windows;
}

std::string TextOf(HWND window)
{
    char text[256];
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool WaitForWindows(DWORD pid, std::size_t count)
{
    return WaitUntil([&] {
        const std::vector<HWND> windows = WindowsOf(pid);
        if (windows.size() != count)
            return false;
        for (HWND window : windows)
            if (!IsWindowVisible(window))
                return false;
        return true;
    });
}

} // namespace velcore_test

#if defined(VELCORE_TEST_HAVE_X11)
#include <X11/Xlib.h>

bool velcore_test::IsMappedOnServer(HWND window)
{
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
