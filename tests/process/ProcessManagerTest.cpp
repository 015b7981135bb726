// SPDX-License-Identifier: BSL-1.0
// The process manager with real child processes, without a display.
#include "ProcessTestSupport.h"
#include "RunningAnswer.h"
#include "support/CapturingChannel.h"

#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_Application.h>

#include "support/PosixOnly.h"

#include <Poco/File.h>

#include <future>
#include <thread>

#if !defined(_WIN32)
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Drives C_ProcessManager with vel_child, a helper whose arguments tell it to sleep, to exit with
// a code or to write out what it was given. Launch tests read back the exit code and the process
// id stored in the C_Application; running checks go the other way and pass in the id of a child
// the test started itself. Where the log is part of the behaviour, a CapturingChannel is installed
// just before the calls under test, so the lines of earlier steps stay out. Flags and exit codes
// start at a value the call must change, or must leave alone, so that an untouched output shows
// up.
extern char** environ;
#endif

using namespace velcore_test;

namespace {

// The source under which the manager's trace lines arrive. Its failure messages arrive with an
// empty source, so the tests can ask for either kind separately.
const std::string CLASS_STREAM = ".\\src\\C_ProcessManager";

// The executable name a process snapshot gives for vel_child.
#if defined(_WIN32)
const std::string CHILD_NAME = "vel_child.exe";
#else
const std::string CHILD_NAME = "vel_child";
#endif

// The system's text of an error, as the manager logs it.
std::string SystemText(DWORD error)
{
    // FormatMessageA is given the address of this pointer and a size of 0: it allocates the buffer
    // itself and stores its address here. The text is therefore copied before LocalFree releases
    // it. If the lookup fails the pointer stays null and the result is an empty string.
    char* text = nullptr;
    FormatMessageA(0x1300, nullptr, error, 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    const std::string copy = text ? text : "";
    LocalFree(text);
    return copy;
}

// Builds the record handed to LaunchApplication. The type is always exe; the title and the process
// id keep their defaults, so a test that needs a known id beforehand sets it afterwards.
C_Application Application(const std::string& name, const std::string& path, const std::string& workingDir = "",
                          int showMode = 0)
{
    C_Application application;
    application.m_sName = name;
    application.m_sPath = path;
    application.m_sWorkingDir = workingDir;
    application.m_sType = "exe";
    application.m_iShowMode = showMode;
    return application;
}

// The id of a process that has ended and been reaped.
DWORD EndedPid()
{
    // The wait comes before the id is returned, so a caller is never given a child that is still
    // running. The system may hand the id out again later, so it should be fetched close to its
    // use.
    StartedProcess ended(ChildProgram() + " exit 0");
    WaitForSingleObject(ended.Info().hProcess, INFINITE);
    return ended.Pid();
}

TEST(ProcessManager, LaunchWaitsAsAskedAndReportsTheExitCode)
{
    // The arguments are the child's exit code and, optionally, a delay in milliseconds. In the
    // first case the child would exit with 7 after 3000 ms, so an exit code of 0 proves that the
    // launch neither waited nor read the child's own code.
    struct S_Case
    {
        std::string m_sArguments;
        int m_iWaitTime;
        int m_iExitCode;
    } const cases[] = {
        {"exit 7 3000", 0, 0},        // no wait: 0 at once
        {"exit 3", -1, 3},            // without limit
        {"exit 5 200", 10000, 5},     // ends within the wait
        {"sleep 5000", 100, 259},     // still running: STILL_ACTIVE
    };
    C_ProcessManager manager;
    for (const S_Case& launch : cases)
    {
        C_Application application = Application("vel_child", ChildProgram());
        // No case expects -99, so a launch that leaves the exit code unwritten fails in each of
        // them.
        int exitCode = -99;
        const DWORD start = GetTickCount();
        manager.LaunchApplication((ChildProgram() + " " + launch.m_sArguments).c_str(), application, launch.m_iWaitTime,
                                  exitCode);
        // Made before the assertions: a failing ASSERT leaves the test at once, and the child of
        // the last case would otherwise sleep on for seconds.
        KillAtExit cleanup(application.m_uiProcessId);
        EXPECT_EQ(exitCode, launch.m_iExitCode) << launch.m_sArguments;
        ASSERT_NE(application.m_uiProcessId, 0u) << launch.m_sArguments;
        if (launch.m_iWaitTime == 0)
        {
            // The child lives for 3000 ms, so a launch that waited for its end could not stay
            // under 2500 ms. The same delay keeps the child alive for the running check that
            // follows.
            EXPECT_LT(GetTickCount() - start, 2500u) << "no wait";
            bool running = false;
            EXPECT_TRUE(manager.IsProcessRunning("vel_child", ChildProgram().c_str(), "exe", "", running,
                                                 application.m_uiProcessId));
            EXPECT_TRUE(running) << "the stored id is the started process";
        }
    }
}

TEST(ProcessManager, FailedLaunchGivesMinusOneAndLogsEachStep)
{
    CapturingChannel::Ptr log = CapturingChannel::Install();
    C_ProcessManager manager;
    C_Application application = Application("tool", "/opt/tool");
    // A recognisable id, so that the test can tell an id left alone from one reset to 0 by the
    // failed launch.
    application.m_uiProcessId = 4242;
    int exitCode = 0;
    manager.LaunchApplication("velcore_no_such_program_x", application, 1000, exitCode);
    EXPECT_EQ(exitCode, -1);
    EXPECT_EQ(application.m_uiProcessId, 4242u) << "the process id is left as it was";

    const std::string notFound = "ProcessManager::LaunchExe(): error = " + SystemText(ERROR_FILE_NOT_FOUND);
#if !defined(_WIN32)
    EXPECT_EQ(SystemText(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified.\r\n");
#endif
    // The whole sequence is pinned, order included. LaunchExe is tried first and logs its error;
    // ExecuteExe is the second attempt and fails too; only then is the launch reported as failed.
    // The same error text therefore appears twice, at index 2 and at index 6.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {CLASS_STREAM, "ProcessManager::LaunchApplication( velcore_no_such_program_x ,  )"},
        {CLASS_STREAM, "ProcessManager::LaunchExe( velcore_no_such_program_x , non specified working dir )"},
        {"", notFound},
        {CLASS_STREAM, "ProcessManager::LaunchExe(): is application launched = false )"},
        {CLASS_STREAM, "ProcessManager::ExecuteExe( velcore_no_such_program_x , non specified working dir )"},
        {CLASS_STREAM, "ProcessManager::ExecuteExe( velcore_no_such_program_x ,  ) is launched: false"},
        {"", notFound},
        {"", " )\n"},
        {"", "ProcessManager::LaunchApplication( velcore_no_such_program_x ,  ): Launch failed!"},
    };
    std::vector<std::pair<std::string, std::string>> lines;
    for (const CapturedLine& line : log->Lines())
        lines.emplace_back(line.m_sSource, line.m_sText);
#if defined(_WIN32)
    // The shell's last error after a failed ShellExecuteExA is its own
    // (under Wine without a display: that its error box has no window).
    ASSERT_EQ(lines.size(), expected.size());
    // A search with rfind that may only match at position 0 is a prefix test. After it, the
    // expected text is put in place of the varying one, so that the comparison below still checks
    // the other eight lines in full.
    EXPECT_EQ(lines[6].second.rfind("ProcessManager::LaunchExe(): error = ", 0), 0u) << lines[6].second;
    lines[6] = expected[6];
#endif
    EXPECT_EQ(lines, expected);

    int nullCode = 0;
    manager.LaunchApplication(nullptr, application, 0, nullCode);
    EXPECT_EQ(nullCode, -1) << "a null command line launches nothing";
}

TEST(ProcessManager, LaunchRunsInTheWorkingDirectoryWithoutAShell)
{
    TempDir dir;
    C_ProcessManager manager;
    C_Application application = Application("vel_child", ChildProgram(), dir.Path());
    int exitCode = -99;
    // A shell would end the command at the semicolon and run touch, leaving a file PWNED. Without
    // one, each word reaches the child as an argument: the quoted pair as one field, the semicolon
    // as another. The relative name out checks the working directory as well, since the file is
    // looked for in dir.
    const std::string commandLine = ChildProgram() + " args out \"a b\" ; touch PWNED";
    manager.LaunchApplication(commandLine.c_str(), application, -1, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(SplitFields(ReadFile(dir.File("out"))),
              (std::vector<std::string>{dir.Path(), "a b", ";", "touch", "PWNED"}));
    EXPECT_FALSE(Poco::File(dir.File("PWNED")).exists());
}

TEST(ProcessManager, DocumentsFallBackToTheShellSplitAfterTheWorkingDirectory)
{
    VELCORE_POSIX_ONLY("Windows hands documents to the program its registry names, not to xdg-open");
#if !defined(_WIN32)
    TempDir dir;
    // Written without the executable flag that xdg-open gets on the next line. The direct start is
    // therefore refused with the access error expected below, and this failure is what leads on to
    // the shell.
    WriteFile(dir.File("report.txt"), "text");
    WriteFile(dir.File("xdg-open"), "#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir.File("opened") + "\"\n", true);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The directory goes in front of the old PATH, so that this script is found before any
    // installed xdg-open. The setting holds for the whole process, which is why it is put back
    // right after the launch.
    setenv("PATH", (dir.Path() + ":" + savedPath).c_str(), 1);

    CapturingChannel::Ptr log = CapturingChannel::Install();
    C_ProcessManager manager;
    C_Application application = Application("report", dir.File("report.txt"), dir.Path());
    int exitCode = -99;
    // The document and its arguments must be told apart: report.txt alone reaches the opener as
    // its first argument, while the rest is logged as " extra" with its leading space, hence the
    // two spaces after the comma in the expected line.
    manager.LaunchApplication((dir.File("report.txt") + " extra").c_str(), application, -1, exitCode);
    setenv("PATH", savedPath.c_str(), 1);

    EXPECT_EQ(exitCode, 0) << "the opener's exit code";
    EXPECT_NE(application.m_uiProcessId, 0u);
    EXPECT_EQ(ReadFile(dir.File("opened")), dir.File("report.txt"));
    EXPECT_TRUE(log->Contains("ProcessManager::LaunchExe(): error = Access is denied.\r\n"));
    EXPECT_TRUE(log->Contains("ProcessManager::ExecuteExe( " + dir.File("report.txt") + " ,  extra ) is launched: true"));
#endif
}

TEST(ProcessManager, RunningNeedsTheExecutableNameAndTheProcessId)
{
    StartedProcess first(ChildProgram() + " sleep -1");
    StartedProcess second(ChildProgram() + " sleep -1");
    ASSERT_TRUE(first.Started() && second.Started());
    // Taken after both children have started, so that neither of them can have been given the
    // freed id.
    const DWORD ended = EndedPid();
    const std::string path = ChildProgram();
    struct S_Case
    {
        const char* m_pPath;
        DWORD m_dwPid;
        bool m_bRunning;
    } const cases[] = {
        {path.c_str(), first.Pid(), true},
#if defined(_WIN32)
        {"C:\\Tools\\VEL_CHILD.EXE", first.Pid(), true}, // the part after the last backslash, any case
#else
        {"C:\\Tools\\VEL_CHILD", first.Pid(), true}, // the part after the last backslash, any case
#endif
        {path.c_str(), second.Pid(), true},
        {path.c_str(), ended, false},
        {"/usr/bin/other_tool", first.Pid(), false},
        {"", first.Pid(), false},
        {nullptr, first.Pid(), false},
    };
    C_ProcessManager manager;
    for (const S_Case& check : cases)
    {
        // Starts as the opposite of the expected answer, so a call that does not write the flag
        // fails. The return value is true even when the process is not running: the answer is in
        // the flag alone.
        bool running = !check.m_bRunning;
        EXPECT_TRUE(manager.IsProcessRunning("tool", check.m_pPath, "exe", "", running, check.m_dwPid));
        EXPECT_EQ(running, check.m_bRunning) << (check.m_pPath ? check.m_pPath : "(null)") << " " << check.m_dwPid;
    }

    // Once the first instance ended, the second one (same executable, other
    // id) does not stand in for it.
    Terminate(first.Pid());
    // Terminate only asks for the end. Without this wait the check below could still meet the
    // first child alive.
    ASSERT_EQ(WaitForSingleObject(first.Info().hProcess, 10000), WAIT_OBJECT_0);
    bool running = true;
    manager.IsProcessRunning("tool", path.c_str(), "exe", "", running, first.Pid());
    EXPECT_FALSE(running);
    manager.IsProcessRunning("tool", path.c_str(), "exe", "", running, second.Pid());
    EXPECT_TRUE(running);
}

// Debian starts most programs through symbolic links (alternatives,
// versioned interpreters: /bin/sh runs dash). Such a process is found by the
// name of the path it was started by, as the host launched it, and still by
// its executable's own name; a link between the two is neither.
TEST(ProcessManager, ProgramStartedThroughLinksIsFoundByTheNameItWasStartedBy)
{
    VELCORE_POSIX_ONLY("Windows names a process after its image alone");
    TempDir dir;
    const std::string link = dir.File("tool");
    const std::string chained = dir.File("tool-chain");
    Poco::File(ChildProgram()).linkTo(link);
    Poco::File(ChildProgram()).linkTo(dir.File("tool-1.2"));
    Poco::File(dir.File("tool-1.2")).linkTo(chained); // tool-chain -> tool-1.2 -> vel_child
    // All three children run the same executable and differ only in the path they were started by.
    // A wrong answer in the table can therefore come only from how names are matched, not from the
    // program itself.
    StartedProcess throughLink(link + " sleep -1");
    StartedProcess throughChain(chained + " sleep -1");
    StartedProcess direct(ChildProgram() + " sleep -1");
    ASSERT_TRUE(throughLink.Started() && throughChain.Started() && direct.Started());
    struct S_Case
    {
        std::string m_sPath;
        DWORD m_dwPid;
        bool m_bRunning;
    } const cases[] = {
        {link, throughLink.Pid(), true},
        {"C:\\Tools\\TOOL", throughLink.Pid(), true}, // the part after the last backslash, any case
        {ChildProgram(), throughLink.Pid(), true},      // the executable's own name
        {"tool", direct.Pid(), false},                  // another process's link name
        {chained, throughChain.Pid(), true},
        {ChildProgram(), throughChain.Pid(), true},
        {dir.File("tool-1.2"), throughChain.Pid(), false}, // the link between
        {chained, throughLink.Pid(), false},
    };
    C_ProcessManager manager;
    for (const S_Case& check : cases)
    {
        bool running = !check.m_bRunning;
        EXPECT_TRUE(manager.IsProcessRunning("tool", check.m_sPath.c_str(), "exe", "", running, check.m_dwPid));
        EXPECT_EQ(running, check.m_bRunning) << check.m_sPath << " " << check.m_dwPid;
    }

    // Found until it ends.
    Terminate(throughLink.Pid());
    // The process must be gone before it is asked for again, or the expected change from running
    // to not running would depend on timing.
    ASSERT_EQ(WaitForSingleObject(throughLink.Info().hProcess, 10000), WAIT_OBJECT_0);
    bool running = true;
    EXPECT_TRUE(manager.IsProcessRunning("tool", link.c_str(), "exe", "", running, throughLink.Pid()));
    EXPECT_FALSE(running);
}

TEST(ProcessManager, RunningCheckLogsTheWalkUpToTheMatch)
{
    StartedProcess child(ChildProgram() + " sleep -1");
    ASSERT_TRUE(child.Started());
    CapturingChannel::Ptr log = CapturingChannel::Install();
    C_ProcessManager manager;
    bool running = false;
    manager.IsProcessRunning("tool", ChildProgram().c_str(), "exe", "Main", running, child.Pid());
    ASSERT_TRUE(running);
    const std::vector<std::string> lines = log->TextsFrom(CLASS_STREAM);
    // The first line names the parameters and at least one process line must follow. How many
    // processes are walked before the child depends on the machine, so only the first and the last
    // line are compared.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "ProcessManager::IsProcessRunning = Begin check process | Parameters list : name=tool, path=" +
                                 ChildProgram() + ", type=exe, title=Main\n");
    EXPECT_EQ(lines.back(), "ProcessManager::IsProcessRunning = Process name : " + CHILD_NAME + "\n")
        << "the walk stops at the matching process";

    // Cleared so that front() below is the opening line of the second call. That call passes null
    // for each text: they are logged as empty, and the flag goes from true to false although the
    // id belongs to a running child.
    log->Clear();
    running = true;
    EXPECT_TRUE(manager.IsProcessRunning(nullptr, nullptr, nullptr, nullptr, running, child.Pid()));
    EXPECT_FALSE(running);
    EXPECT_EQ(log->TextsFrom(CLASS_STREAM).front(),
              "ProcessManager::IsProcessRunning = Begin check process | Parameters list : name=, path=, type=, title=\n");
}

// The id of a thread of this process that is not its main thread, while
// the thread runs.
class OtherThread
{
public:
    // The thread publishes its id and then blocks on m_end, so the id belongs to a live thread for
    // as long as the object exists. An ended thread would make the question about it a mere
    // question about an unknown id.
    OtherThread()
        : m_thread([this] {
#if defined(_WIN32)
              m_id.set_value(GetCurrentThreadId());
#else
              m_id.set_value(static_cast<DWORD>(syscall(SYS_gettid)));
#endif
              m_end.get_future().wait();
          })
    {
    }
    ~OtherThread()
    {
        // The thread has to be released before it is joined; in the other order the join would
        // wait for ever.
        m_end.set_value();
        m_thread.join();
    }
    DWORD Id() { return m_idFuture.get(); }

private:
    std::promise<DWORD> m_id;
    // A shared future, because get() on a plain one may be called only once, while Id() can be
    // called repeatedly. It blocks until the thread has stored its id.
    std::shared_future<DWORD> m_idFuture = m_id.get_future().share();
    std::promise<void> m_end;
    // Declared last on purpose: members are built in the order of declaration, and the thread uses
    // both promises as soon as it starts.
    std::thread m_thread;
};

// The path of this test program.
std::string OwnProgram()
{
    char path[4096] = {};
#if defined(_WIN32)
    GetModuleFileNameA(nullptr, path, sizeof path);
#else
    // readlink does not end the text with a null character, so one byte is kept free and the end
    // is written by hand. On failure the length is -1 and the path becomes empty.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
#endif
    return path;
}

#if !defined(_WIN32)
// The first number of a /proc file, or 0.
DWORD FirstNumberIn(const std::string& path)
{
    // strtoul stops at the first character that is not part of a number, so a list of ids gives
    // its first one. An empty text gives 0.
    return static_cast<DWORD>(std::strtoul(ReadFile(path).c_str(), nullptr, 10));
}
#endif

// Without its class stream's lines the manager may answer from the process
// of the id alone; the answer and what reaches the log must stay the
// walk's, in every case the walk tells apart.
TEST(ProcessManager, RunningCheckWithoutItsLinesGivesTheWalksAnswer)
{
    StartedProcess first(ChildProgram() + " sleep -1");
    StartedProcess second(ChildProgram() + " sleep -1");
    ASSERT_TRUE(first.Started() && second.Started());
    const DWORD ended = EndedPid();
    OtherThread thread;
    const std::string path = ChildProgram();
    const std::string own = OwnProgram();
    // Each entry holds a label, the name, path and title to ask for, the process id and the
    // expected answer. The texts are plain pointers, so the strings behind them must live until
    // the loop at the end of the test.
    std::vector<S_RunningQuestion> questions = {
        {"found", "tool", path.c_str(), "", first.Pid(), true},
        {"the second instance", "tool", path.c_str(), "Main", second.Pid(), true},
        {"this process", "tool", own.c_str(), "", GetCurrentProcessId(), true},
#if defined(_WIN32)
        {"the file name in another case", "tool", "C:\\Tools\\VEL_CHILD.EXE", "", first.Pid(), true},
        {"an id that opens a process but is not its id", "tool", path.c_str(), "", first.Pid() + 1, false},
#else
        {"the file name in another case", "tool", "C:\\Tools\\VEL_CHILD", "", first.Pid(), true},
#endif
        {"another name", "tool", "/usr/bin/other_tool", "", first.Pid(), false},
        {"an empty path", "tool", "", "", first.Pid(), false},
        {"no path", nullptr, nullptr, nullptr, first.Pid(), false},
        {"an ended process", "tool", path.c_str(), "", ended, false},
        {"process id 0", "tool", path.c_str(), "", 0, false},
        {"an id no process can have", "tool", path.c_str(), "", 0x7FFFFFF0u, false},
        {"the largest id", "tool", path.c_str(), "", 0xFFFFFFFFu, false},
        {"a thread of this process", "tool", own.c_str(), "", thread.Id(), false},
    };

#if !defined(_WIN32)
    // Started through links: by the name it was started by, also when
    // argv[0] is empty (the kernel's command name then), and by its
    // executable's.
    TempDir dir;
    const std::string link = dir.File("tool");
    Poco::File(ChildProgram()).linkTo(link);
    StartedProcess throughLink(link + " sleep -1");
    ForeignProcess withoutArgumentZero({"", "sleep", "-1"}, link);
    ASSERT_TRUE(throughLink.Started() && withoutArgumentZero.Started());
    questions.push_back({"by the name it was started by", "tool", link.c_str(), "", throughLink.Pid(), true});
    questions.push_back({"by its executable's name", "tool", path.c_str(), "", throughLink.Pid(), true});
    questions.push_back({"by a name another process was started by", "tool", link.c_str(), "", first.Pid(), false});
    questions.push_back({"by the command name", "tool", link.c_str(), "", withoutArgumentZero.Pid(), true});

    // A zombie, an ended child not yet reaped.
    pid_t zombie = -1;
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("exit"), const_cast<char*>("0"), nullptr};
    ASSERT_EQ(posix_spawn(&zombie, path.c_str(), nullptr, nullptr, argv, environ), 0);
    siginfo_t info{};
    // WNOWAIT waits until the child has ended but leaves it unreaped, so it is certain to be a
    // zombie while the questions are asked. A normal wait would remove it and free its id.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
    questions.push_back({"a zombie", "tool", path.c_str(), "", static_cast<DWORD>(zombie), false});

    // The thread daemon and a kernel thread: no processes. init is one.
    questions.push_back({"the thread daemon", "tool", "kthreadd", "", 2, false});
    // The first child listed for process 2. Where that list is missing or empty the result is 0
    // and the kernel thread question is left out.
    const DWORD kernelThread = FirstNumberIn("/proc/2/task/2/children");
    // Declared outside the block because the question keeps a pointer into it, which is still read
    // after the block has ended.
    std::string kernelThreadComm;
    if (kernelThread != 0)
    {
        kernelThreadComm = ReadFile("/proc/" + std::to_string(kernelThread) + "/comm");
        if (!kernelThreadComm.empty() && kernelThreadComm.back() == '\n')
            kernelThreadComm.pop_back();
        questions.push_back({"a kernel thread", "tool", kernelThreadComm.c_str(), "", kernelThread, false});
    }
    char init[4096] = {};
    // Reading this link can be refused to an ordinary user. The name is then empty and the
    // question about init is left out instead of failing.
    const std::string initName = readlink("/proc/1/exe", init, sizeof init - 1) > 0 ? FileNamePart(init) : "";
    if (!initName.empty())
        questions.push_back({"init", "tool", initName.c_str(), "", 1, true});
#endif

    C_ProcessManager manager;
    for (const S_RunningQuestion& question : questions)
        ExpectTheWalksAnswer(manager, question);

#if !defined(_WIN32)
    // Reaped only after all questions have been asked, since the zombie has to exist until then.
    waitpid(zombie, nullptr, 0);
#endif
}

TEST(ProcessManager, ZombieDoesNotCountAsRunning)
{
    VELCORE_POSIX_ONLY("Windows has no zombies");
#if !defined(_WIN32)
    // A child started behind the layer's back, ended and not yet reaped.
    pid_t zombie = -1;
    const std::string program = ChildProgram();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("exit"), const_cast<char*>("0"), nullptr};
    ASSERT_EQ(posix_spawn(&zombie, program.c_str(), nullptr, nullptr, argv, environ), 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
    // Shows that the ended child still has its entry in the process table. The false answer below
    // must then come from its state, not from an id that no longer exists.
    ASSERT_TRUE(ProcessExists(zombie));

    C_ProcessManager manager;
    bool running = true;
    EXPECT_TRUE(manager.IsProcessRunning("tool", program.c_str(), "exe", "", running, static_cast<DWORD>(zombie)));
    EXPECT_FALSE(running);
    waitpid(zombie, nullptr, 0);
#endif
}

TEST(ProcessManager, LaunchedApplicationIsReapedAfterItEnds)
{
    C_ProcessManager manager;
    C_Application application = Application("vel_child", ChildProgram());
    int exitCode = -99;
    // With a wait time of 0 the launch does not wait for the child, which ends about 100 ms later,
    // and nothing in the test reaps it. As ProcessExists also counts zombies, the polling below
    // succeeds only once the child has really been collected.
    manager.LaunchApplication((ChildProgram() + " exit 0 100").c_str(), application, 0, exitCode);
    ASSERT_NE(application.m_uiProcessId, 0u);
    EXPECT_TRUE(WaitUntil([&] { return !ProcessExists(application.m_uiProcessId); }))
        << "the handles were closed at once; the ended child must not stay a zombie";
}

TEST(ProcessManager, WithoutADisplayWindowSearchesFindNothing)
{
    CapturingChannel::Ptr log = CapturingChannel::Install();
    C_ProcessManager manager;
    StartedProcess child(ChildProgram() + " sleep -1");
    ASSERT_TRUE(child.Started());

    bool shown = true;
    manager.ShowRunningWindow(nullptr, ChildProgram().c_str(), "exe", "", shown);
    EXPECT_TRUE(shown) << "a null name leaves the flag untouched";
    // Compares the complete list of lines without a source, so the call with a null name must log
    // this one message and nothing further, such as the focus message of a real search.
    EXPECT_EQ(log->TextsFrom(""),
              std::vector<std::string>{"C_ProcessManager::ShowRunningWindow: Error, application name empty.\n"});
    manager.ShowRunningWindow("vel_child", ChildProgram().c_str(), "exe", "", shown);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(log->Contains("ProcessManager::ShowRunningWindow(): Unable to force focus.\n"));

    bool visible = true;
    EXPECT_FALSE(manager.IsWindowVisible(nullptr, nullptr, nullptr, nullptr, visible));
    EXPECT_TRUE(visible) << "a null name leaves the flag untouched";
    EXPECT_FALSE(manager.IsWindowVisible("vel_child", ChildProgram().c_str(), "exe", "", visible));
    EXPECT_FALSE(visible);
    EXPECT_EQ(manager.ForceForegroundWindow(nullptr), nullptr);
    EXPECT_EQ(manager.ForceForegroundProcessWindow(child.Info().hProcess), nullptr);

    // Show mode 1 does not wait ten seconds for a window that cannot come.
    C_Application application = Application("vel_child", ChildProgram(), "", 1);
    int exitCode = -99;
    // The limit of 5000 ms lies well below the ten seconds that a wait for a window would take,
    // and leaves room for a slow machine. The child sleeps without end, so waiting for it to exit
    // would break the limit too.
    const DWORD start = GetTickCount();
    manager.LaunchApplication((ChildProgram() + " sleep -1").c_str(), application, 0, exitCode);
    KillAtExit cleanup(application.m_uiProcessId);
    EXPECT_EQ(exitCode, 0);
    EXPECT_LT(GetTickCount() - start, 5000u);
}

} // namespace
