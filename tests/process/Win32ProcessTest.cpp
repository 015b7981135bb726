// SPDX-License-Identifier: BSL-1.0
// The Windows process API of the POSIX layer, with real child processes;
// on Windows the same expectations run against the system itself.
#include "ProcessTestSupport.h"
#include "support/PosixOnly.h"

#include <win32/startname.h>

#include <Poco/File.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <win32/processlookup_POSIX.h>

#include <csignal>
#include <future>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts small child programs through CreateProcessA and ShellExecuteExA, waits on their handles
// and looks them up in process snapshots, checking exit codes, error codes and names. Children
// report through files in a temporary directory: a test passes the path, waits for the end and
// only then reads what was written. RunToEnd and RecordedArguments wrap that cycle, while
// SnapshotHas and SnapshotEntryOf wrap the walk over a snapshot. Where a child must stay unknown
// to the layer, such as a zombie, it is spawned with posix_spawnp instead and the test reaps it
// itself.
extern char** environ;
#endif

using namespace velcore_test;

namespace {

// Runs commandLine through CreateProcessA until it ends; false when it did
// not start.
bool RunToEnd(std::string commandLine, BOOL inheritHandles = FALSE, const char* environment = nullptr,
              const char* workingDir = nullptr)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The command line parameter points to non-const characters, so the string is taken by value
    // and its own buffer handed over. With a null application name, the first word of that line
    // names the program.
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, inheritHandles, 0, const_cast<char*>(environment),
                        workingDir, &startup, &info))
        return false;
    // There is no time limit, so callers must pass a program that ends by itself.
    WaitForSingleObject(info.hProcess, INFINITE);
    // A successful start gives the caller two handles, and each needs its own CloseHandle.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // True says that the program started and ended; its exit code is not looked at.
    return true;
}

// Runs vel_child args and returns what it recorded: its working directory,
// then its arguments.
std::vector<std::string> RecordedArguments(const std::string& arguments, const char* workingDir = nullptr)
{
    TempDir dir;
    // This path goes into the command line without quotes, so it must hold no spaces or it would
    // split into two arguments.
    const std::string out = dir.File("args");
    // The text under test is appended as it stands, with no quoting added, so the split sees
    // exactly the characters of the case.
    if (!RunToEnd("\"" + ChildProgram() + "\" args " + out + " " + arguments, FALSE, nullptr, workingDir))
        return {"CreateProcessA failed: " + std::to_string(GetLastError())};
    // RunToEnd has waited for the child, so the file is complete here. A failed start returns a
    // single text with the error code instead, which then shows up in the caller's comparison.
    return SplitFields(ReadFile(out));
}

// One raw tail of a command line and the arguments the child must receive for it, not counting the
// program, the "args" command and the output path.
struct S_SplitCase
{
    const char* m_pCommandLine;
    std::vector<std::string> m_vArguments;
};

TEST(Win32Process, CommandLineSplitsByTheWindowsRulesAndNeverReachesAShell)
{
    TempDir dir;
    // The cases run with this directory as their working directory, so a shell obeying "touch
    // PWNED" would create exactly this file.
    const std::string marker = dir.File("PWNED");
    // Backslashes count only before a quote: a\\b keeps both, \" is a literal quote, the two in
    // "e\\" give one backslash and let the quote close, and the three in f\\\"g give one backslash
    // and a literal quote. Inside quotes a doubled quote stands for one, so "ab""c" becomes ab"c,
    // while "" alone is an empty argument. Quotes in the middle of a word join its parts: x"y z"w
    // is xy zw.
    const S_SplitCase cases[] = {
        {"plain \"two words\" ; rm -rf x", {"plain", "two words", ";", "rm", "-rf", "x"}},
        {"a|b && c > out", {"a|b", "&&", "c", ">", "out"}},
        {"$(touch PWNED) `touch PWNED`", {"$(touch", "PWNED)", "`touch", "PWNED`"}},
        {R"(a\\b c\"d "e\\" f\\\"g)", {R"(a\\b)", R"(c"d)", R"(e\)", R"(f\"g)"}},
        {R"("ab""c" "" x"y z"w)", {R"(ab"c)", "", "xy zw"}},
        {"\ttab\t  spaced   ", {"tab", "spaced"}},
    };
    for (const S_SplitCase& split : cases)
    {
        std::vector<std::string> recorded = RecordedArguments(split.m_pCommandLine, dir.Path().c_str());
        // Guards the access to the first element below.
        ASSERT_FALSE(recorded.empty()) << split.m_pCommandLine;
        EXPECT_EQ(recorded[0], dir.Path()) << "working directory";
        // The working directory is taken off so that the rest can be compared with the expected
        // arguments as a whole.
        recorded.erase(recorded.begin());
        EXPECT_EQ(recorded, split.m_vArguments) << split.m_pCommandLine;
    }
    // Looked at after the loop, so one check covers all the cases.
    EXPECT_FALSE(Poco::File(marker).exists()) << "no shell ran the substitutions";
}

TEST(Win32Process, ProgramIsFoundOnPathAndInQuotes)
{
    VELCORE_POSIX_ONLY("Windows looks a program up in its own order of folders and has no true(1)");
#if !defined(_WIN32)
    // A program name without a slash comes from PATH.
    std::string commandLine = "true";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // No directory is given, so the layer has to search PATH for the bare name.
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    // Ten seconds bound the wait, so a child that hangs fails the test instead of blocking it.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(info.dwThreadId, info.dwProcessId) << "the main thread's id is the process id";
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);

    // A quoted program path may hold spaces.
    TempDir dir;
    const std::string spaced = dir.File("with space");
    // A symbolic link gives the child program a path with a space without copying it.
    ASSERT_EQ(symlink(ChildProgram().c_str(), spaced.c_str()), 0);
    const std::string out = dir.File("out");
    // Without the quotes the line would split at the space and name a program that does not exist.
    ASSERT_TRUE(RunToEnd("\"" + spaced + "\" args " + out + " x"));
    // The argument under test was passed last, so it is the last field the child recorded.
    EXPECT_EQ(SplitFields(ReadFile(out)).back(), "x");
#endif
}

TEST(Win32Process, FailuresSetTheWindowsErrorCodes)
{
    TempDir dir;
    // Plain text that is no executable image, so the file is found but cannot be started.
    WriteFile(dir.File("document.txt"), "not a program");
    // A command line that must not start, the working directory to ask for (null keeps the
    // caller's) and the error code expected.
    struct S_Case
    {
        std::string m_sCommandLine;
        const char* m_pWorkingDir;
        DWORD m_dwError;
    } const cases[] = {
        {"velcore_no_such_program_x", nullptr, ERROR_FILE_NOT_FOUND},
        {dir.File("missing") + " arg", nullptr, ERROR_FILE_NOT_FOUND},
#if defined(_WIN32)
        {dir.File("document.txt"), nullptr, ERROR_BAD_EXE_FORMAT},
#else
        {dir.File("document.txt"), nullptr, ERROR_ACCESS_DENIED},
#endif
        {ChildProgram() + " sleep 0", "/velcore/no/such/dir", ERROR_DIRECTORY},
        {"", nullptr, ERROR_FILE_NOT_FOUND},
    };
    for (const S_Case& failure : cases)
    {
        // The table is const while CreateProcessA wants a writable buffer, hence the copy. For the
        // empty command line &commandLine[0] still points at the terminating zero.
        std::string commandLine = failure.m_sCommandLine;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // Cleared so that the code left by the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                    failure.m_pWorkingDir, &startup, &info))
            << commandLine;
        EXPECT_EQ(GetLastError(), failure.m_dwError) << commandLine;
        // The structure started zeroed, so a failed start must leave no handle behind that a
        // caller might close.
        EXPECT_EQ(info.hProcess, nullptr);
    }
}

TEST(Win32Process, HandlesAndEnvironmentAreNotInheritedUnlessAsked)
{
    TempDir dir;
#if !defined(_WIN32) // Windows' handles are no numbered descriptors to list
    int fds[2];
    ASSERT_EQ(pipe(fds), 0); // deliberately without close-on-exec
    // The child writes the numbers of its open descriptors to the file, one a line; both runs
    // below use the same command.
    const std::string listFds = ChildProgram() + " fds " + dir.File("fds");
    // RunToEnd passes FALSE for handle inheritance by default, so the pipe must be closed to the
    // child although it lacks close-on-exec.
    ASSERT_TRUE(RunToEnd(listFds));
    EXPECT_EQ(ReadFile(dir.File("fds")), "") << "only the standard descriptors reach the child";
    // The same pipe must come through once inheritance is asked for.
    ASSERT_TRUE(RunToEnd(listFds, TRUE));
    // The newline ends the number, so descriptor 4 is not taken for found in a line that reads 41.
    EXPECT_NE(ReadFile(dir.File("fds")).find(std::to_string(fds[1]) + "\n"), std::string::npos);
    close(fds[0]);
    close(fds[1]);
#endif

    // An environment block replaces the environment.
    const char block[] = "VELCORE_PROBE=from block\0OTHER=1\0";
    // An environment block ends with two zeros: the one written at the end of the literal and the
    // one the compiler appends. The child writes the value of the variable named last to the file.
    ASSERT_TRUE(RunToEnd(ChildProgram() + " env " + dir.File("env") + " VELCORE_PROBE", FALSE, block));
    EXPECT_EQ(ReadFile(dir.File("env")), "from block");
}

TEST(Win32Process, WaitsTimeOutThenReportTheExitCode)
{
    // This child runs until it is terminated further down, so the checks before that meet a live
    // process.
    StartedProcess sleeper(ChildProgram() + " sleep -1");
    ASSERT_TRUE(sleeper.Started());
    HANDLE process = sleeper.Info().hProcess;
    DWORD code = 0;
    // A timeout of 0 only polls; the second wait really has to let its time pass.
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(process, 100), WAIT_TIMEOUT);
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    // A running process yields STILL_ACTIVE as its code while the call itself succeeds.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(GetProcessId(process), sleeper.Pid());
    EXPECT_EQ(GetProcessId(sleeper.Info().hThread), 0u) << "a thread handle is no process handle";

    // Several threads wait on the same handle; the end wakes them all.
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // Only a wait that ended because of the process counts; a failed one leaves the total
            // short of 3.
            if (WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0)
                ++woken;
        });
    // A waiter may not have reached its wait yet. That makes no difference, as a process handle
    // stays signalled after the end.
    Terminate(sleeper.Pid());
    // The threads hold references to locals of this test, and the total is final only after all
    // have been joined.
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 3);
    // The thread handle is signalled by the end of the process too, so a zero timeout is enough.
    EXPECT_EQ(WaitForSingleObject(sleeper.Info().hThread, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, TERMINATED_EXIT_CODE);

    // The code a program exits with by itself comes through unchanged, unlike that of the
    // terminated child above.
    StartedProcess exiting(ChildProgram() + " exit 3");
    ASSERT_TRUE(exiting.Started());
    EXPECT_EQ(WaitForSingleObject(exiting.Info().hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(exiting.Info().hProcess, &code));
    EXPECT_EQ(code, 3u);

    // A null handle is refused with an error code and no exit code is reported.
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Win32Process, ChildrenWhoseHandlesAreClosedAreStillReaped)
{
    std::vector<DWORD> pids;
    for (int i = 0; i < 3; ++i)
    {
        // The last argument is 0, 50 and 100 in turn, which spreads the ends of the children
        // around the closing of their handles.
        std::string commandLine = ChildProgram() + " exit 0 " + std::to_string(50 * i);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(
            CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
        // Nobody waits on these handles, so the layer has to collect the children without help
        // from its caller.
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        // The id is the only means left to ask about the child once its handles are gone.
        pids.push_back(info.dwProcessId);
    }
    // ProcessExists is true for a zombie as well, so false means that the child was reaped. That
    // happens in the background, hence the repeated check.
    for (DWORD pid : pids)
        EXPECT_TRUE(WaitUntil([&] { return !ProcessExists(pid); }))
            << "process " << pid << " left as a zombie";
}

// Walks a whole snapshot; whether it lists pid, under which executable name
// and which name it was started by.
bool SnapshotHas(DWORD pid, std::wstring* name = nullptr, std::wstring* startName = nullptr)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // This is an EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry;
    // The size must be set before the first call, which refuses an entry that is too small.
    entry.dwSize = sizeof entry;
    bool found = false;
    // The walk goes on after a match, because the check behind the loop needs it to run to its
    // end.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == pid)
        {
            found = true;
            // Either name may be null when the caller does not want it, and both stay unchanged
            // when pid is not listed.
            if (name)
                *name = entry.szExeFile;
            if (startName)
                *startName = velwin32::ProcessStartName(entry);
        }
    // The end of the list is reported as a failed call with this code, which tells it from a real
    // error. It is read before CloseHandle can change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    CloseHandle(snapshot);
    return found;
}

#if !defined(_WIN32)
std::wstring Widened(const char* text)
{
    // Each byte becomes one wide character without any decoding, which is enough for ASCII names.
    return std::wstring(text, text + std::strlen(text));
}
#endif

TEST(Win32Process, SnapshotListsRunningProcessesByExecutableName)
{
    std::wstring name;
    std::wstring startName;
    ASSERT_TRUE(SnapshotHas(GetCurrentProcessId(), &name, &startName));
#if defined(_WIN32)
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Keeps what follows the last separator. With none, find_last_of gives npos, and npos + 1
    // wraps to 0, so the whole text is kept.
    const std::wstring ownName = std::wstring(self).substr(std::wstring(self).find_last_of(L"\\/") + 1);
    const std::wstring childName = L"vel_child.exe";
#else
    const std::wstring ownName = Widened(program_invocation_short_name);
    const std::wstring childName = L"vel_child";
#endif
    EXPECT_EQ(name, ownName) << "our own process, by its executable's name";
    EXPECT_EQ(startName, ownName) << "started by its executable's path";

    StartedProcess child(ChildProgram() + " sleep -1");
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(SnapshotHas(child.Pid(), &name, &startName));
    EXPECT_EQ(name, childName);
    EXPECT_EQ(startName, childName);
#if !defined(_WIN32) // Windows has no zombies

    // A zombie is left out: start a child behind the layer's back, let it
    // end and do not reap it yet.
    pid_t zombie = -1;
    char* argv[] = {const_cast<char*>("true"), nullptr};
    // Spawned directly, so the layer does not know this child and will not reap it.
    ASSERT_EQ(posix_spawnp(&zombie, "true", nullptr, nullptr, argv, environ), 0);
    siginfo_t info{};
    // WNOWAIT waits for the end but leaves the child unreaped, so it is a zombie from here until
    // the waitpid below.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
    // Proves that the zombie is still there; otherwise its absence from the snapshot would show
    // nothing.
    EXPECT_TRUE(ProcessExists(zombie));
    EXPECT_FALSE(SnapshotHas(static_cast<DWORD>(zombie)));
    waitpid(zombie, nullptr, 0);
#endif

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry;
    // One byte short of the structure, which has to be refused before an entry is written.
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
#if defined(_WIN32)
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
#else
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
#endif
    EXPECT_TRUE(CloseHandle(snapshot));
    // The same call on a closed handle must fail as well, instead of reading a snapshot that was
    // given up.
    EXPECT_FALSE(Process32FirstW(snapshot, &entry)) << "closed";
}

// A program started through a symbolic link, or a chain of them, keeps its
// executable's name and gets the name of the path it was started by beside
// it: its argv[0]'s file name, else the kernel's command name (the file name
// of the path given to exec, cut to 15 bytes). Each is 0-terminated within
// MAX_PATH.
TEST(Win32Process, SnapshotKeepsTheNameAProcessWasStartedBy)
{
    VELCORE_POSIX_ONLY("Windows names a process after its image alone");
    TempDir dir;
    const std::string link = dir.File("tool");
    const std::string chained = dir.File("tool-chain");
    const std::string longLink = dir.File("a-link-longer-than-fifteen");
    // linkTo creates a symbolic link at the path given, pointing to the file it is called on.
    Poco::File(ChildProgram()).linkTo(dir.File("tool-1.2"));
    Poco::File(ChildProgram()).linkTo(link);
    Poco::File(ChildProgram()).linkTo(longLink);
    Poco::File(dir.File("tool-1.2")).linkTo(chained); // tool-chain -> tool-1.2 -> vel_child
    // Longer than the name field, to show the cut: MAX_PATH - 1 characters remain, followed by the
    // terminating zero.
    const std::string longArgument(MAX_PATH + 40, 'x');
    // The path to execute and argv[0] are separate, since a starting program may choose them
    // independently.
    struct S_Case
    {
        std::string m_sProgram;
        std::string m_sArgumentZero;
        std::wstring m_sStartName;
    } const cases[] = {
        {link, link, L"tool"},
        {chained, chained, L"tool-chain"}, // the path it was started by, not the link between
        {link, "tool", L"tool"},
        {link, "renamed", L"renamed"}, // argv[0] as the starting program gave it
        {longLink, longLink, L"a-link-longer-than-fifteen"},
        {longLink, "", L"a-link-longer-t"}, // without argv[0], the command name
        {link, longArgument, std::wstring(MAX_PATH - 1, L'x')},
    };
    for (const S_Case& start : cases)
    {
        // The longest argv[0] is shortened to keep failure messages readable.
        const std::string what = start.m_sProgram + " as '" + start.m_sArgumentZero.substr(0, 40) + "'";
        // Starts the program at the path with an argv[0] of our choice, which a CreateProcessA
        // command line does not offer.
        ForeignProcess child({start.m_sArgumentZero, "sleep", "-1"}, start.m_sProgram);
        ASSERT_TRUE(child.Started()) << what;
        std::wstring name;
        std::wstring startName;
        ASSERT_TRUE(SnapshotHas(child.Pid(), &name, &startName)) << what;
        // The links and argv[0] must not affect this name in any case; only the start name varies.
        EXPECT_EQ(name, L"vel_child") << what << ": the executable's own name";
        EXPECT_EQ(startName, start.m_sStartName) << what;
    }
}

// A snapshot lists the processes of the moment it is taken and reads each
// when the walk reaches it: one that ends before is left out, one that
// starts after is not listed; a second walk gives the same entries.
TEST(Win32Process, SnapshotReadsEntriesWhenTheWalkReachesThem)
{
    VELCORE_POSIX_ONLY("a snapshot read as the walk goes is our /proc layer's; Windows copies the list at once");
#if !defined(_WIN32)
    pid_t ending = -1;
    char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
    // Running when the snapshot is taken, so its id belongs to the processes of that moment.
    ASSERT_EQ(posix_spawnp(&ending, "sleep", nullptr, nullptr, argv, environ), 0);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    kill(ending, SIGKILL);
    // Reaping removes the child's /proc entry, so nothing is left to read when the walk gets
    // there.
    waitpid(ending, nullptr, 0);
    StartedProcess later(ChildProgram() + " sleep -1");
    ASSERT_TRUE(later.Started());

    std::vector<std::pair<DWORD, std::wstring>> walks[2];
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    // Process32FirstW starts again from the beginning on the same handle, which is what the second
    // walk relies on.
    for (auto& walk : walks)
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            walk.emplace_back(entry.th32ProcessID, entry.szExeFile);
    CloseHandle(snapshot);

    EXPECT_EQ(walks[0], walks[1]);
    // An empty walk would pass the checks in the loop below, so our own process must turn up as
    // well.
    bool self = false;
    for (const auto& listed : walks[0])
    {
        EXPECT_NE(listed.first, static_cast<DWORD>(ending)) << "ended before the walk reached it";
        EXPECT_NE(listed.first, later.Pid()) << "started after the snapshot";
        self = self || listed.first == GetCurrentProcessId();
    }
    EXPECT_TRUE(self);
#endif
}

// Kernel threads are not processes: the thread daemon (process id 2) and
// its children are left out.
TEST(Win32Process, SnapshotLeavesOutKernelThreads)
{
    VELCORE_POSIX_ONLY("kernel threads in /proc are Linux's");
    std::ifstream comm("/proc/2/comm");
    std::string name;
    ASSERT_TRUE(std::getline(comm, name)) << "no thread daemon on this system";
    // Process id 2 is the thread daemon only in the system's outermost process namespace.
    // Elsewhere the test stops here instead of checking an unrelated process.
    ASSERT_EQ(name, "kthreadd");
    std::ifstream children("/proc/2/task/2/children");
    // Stays 0 when the kernel offers no such file or the list is empty, and the check for a child
    // is then passed over.
    DWORD child = 0;
    children >> child;
    EXPECT_FALSE(SnapshotHas(2));
    if (child)
    {
        EXPECT_FALSE(SnapshotHas(child)) << "kernel thread " << child;
    }
}

#if !defined(_WIN32)
// The entry of pid in a snapshot taken now; false when it lists none.
bool SnapshotEntryOf(DWORD pid, PROCESSENTRY32W& found)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    bool listed = false;
    // After a match the loop still fetches the next entry before it tests listed. The entry is
    // therefore copied to found at once.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !listed; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == pid)
        {
            found = entry;
            listed = true;
        }
    CloseHandle(snapshot);
    // When this is false, found has not been touched.
    return listed;
}
#endif

// One process looked up by its id gives the entry a snapshot taken at that
// moment holds for it, or none where the snapshot lists none: a thread that
// leads no thread group has a /proc entry that no listing shows, kernel
// threads and zombies are left out. Also without pidfds (the status file
// then tells a thread from a process).
TEST(Win32Process, OneProcessLookedUpGivesItsSnapshotEntry)
{
    VELCORE_POSIX_ONLY("looking up one process is our /proc layer's");
#if !defined(_WIN32)
    TempDir dir;
    const std::string link = dir.File("tool");
    Poco::File(ChildProgram()).linkTo(link);
    StartedProcess child(ChildProgram() + " sleep -1");
    // The link supplies the executable and "renamed" the argv[0], so both names of the entry have
    // to agree between lookup and snapshot.
    ForeignProcess renamed({"renamed", "sleep", "-1"}, link);
    ForeignProcess withoutArgumentZero({"", "sleep", "-1"}, link);
    ASSERT_TRUE(child.Started() && renamed.Started() && withoutArgumentZero.Started());
    StartedProcess ended(ChildProgram() + " exit 0");
    // The process is over, but its StartedProcess is still in scope; it must count as gone all the
    // same.
    ASSERT_EQ(WaitForSingleObject(ended.Info().hProcess, 10000), WAIT_OBJECT_0);
    pid_t zombie = -1;
    char* argv[] = {const_cast<char*>("true"), nullptr};
    ASSERT_EQ(posix_spawnp(&zombie, "true", nullptr, nullptr, argv, environ), 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
    // The thread hands over its kernel id and then blocks on threadEnd, so the id remains that of
    // a live thread during the checks. The table below waits for the id through the future.
    std::promise<DWORD> threadId;
    std::promise<void> threadEnd;
    // From here to the join the checks are EXPECTs: an ASSERT would leave the function with a
    // joinable thread, which ends the program.
    std::thread thread([&] {
        threadId.set_value(static_cast<DWORD>(syscall(SYS_gettid)));
        threadEnd.get_future().wait();
    });
    std::ifstream children("/proc/2/task/2/children");
    DWORD kernelThread = 0;
    children >> kernelThread;

    struct S_Case
    {
        const char* m_pWhat;
        DWORD m_dwPid;
        bool m_bListed;
    } const cases[] = {
        {"this process", GetCurrentProcessId(), true},
        {"init", 1, true},
        {"a child", child.Pid(), true},
        {"started through a link as another name", renamed.Pid(), true},
        {"started without argv[0]", withoutArgumentZero.Pid(), true},
        {"an ended process", ended.Pid(), false},
        {"a zombie", static_cast<DWORD>(zombie), false},
        {"a thread of this process", threadId.get_future().get(), false},
        {"the thread daemon", 2, false},
        {"a kernel thread", kernelThread, false}, // 0 where the kernel lists no children
        {"process id 0", 0, false},
        {"the largest id", 0xFFFFFFFFu, false},
    };
    for (const S_Case& check : cases)
    {
        PROCESSENTRY32W listed{};
        PROCESSENTRY32W looked{};
        // The snapshot comes first and serves as the reference for the lookup.
        const bool inSnapshot = SnapshotEntryOf(check.m_dwPid, listed);
        const velwin32::E_ProcessLookup lookup = velwin32::LookUpProcessEntry(check.m_dwPid, looked);
        EXPECT_EQ(inSnapshot, check.m_bListed) << check.m_pWhat;
        // Compared with what the snapshot said, not with the table, so a disagreement between the
        // two ways shows by itself.
        EXPECT_EQ(lookup, inSnapshot ? velwin32::E_ProcessLookup::listed : velwin32::E_ProcessLookup::notListed)
            << check.m_pWhat;
        // The fields are filled in only when both found the process.
        if (!inSnapshot || lookup != velwin32::E_ProcessLookup::listed)
            continue;
        // The fields before the names are compared byte by byte. The names follow as strings,
        // since what lies behind their terminating zero does not matter.
        EXPECT_EQ(std::memcmp(&looked, &listed, offsetof(PROCESSENTRY32W, szExeFile)), 0) << check.m_pWhat;
        EXPECT_EQ(std::wstring(looked.szExeFile), std::wstring(listed.szExeFile)) << check.m_pWhat;
        EXPECT_EQ(std::wstring(looked.szStartName), std::wstring(listed.szStartName)) << check.m_pWhat;
    }
    // The thread waits for this, so joining it first would never return.
    threadEnd.set_value();
    thread.join();
    waitpid(zombie, nullptr, 0);
#endif
}

TEST(Win32Process, NoVirtualDosMachineAndNoWindowsWithoutADisplay)
{
    VELCORE_POSIX_ONLY("Windows always has a desktop, and 64-bit Windows no vdmdbg import library to link");
#if !defined(_WIN32)
    // Records through lParam that it was called. It captures nothing, so it converts to the plain
    // function pointer the call expects.
    const auto never = [](DWORD, WORD, WORD, PSZ, PSZ, LPARAM lParam) -> BOOL {
        *reinterpret_cast<bool*>(lParam) = true;
        return TRUE;
    };
    bool called = false;
    EXPECT_EQ(VDMEnumTaskWOWEx(GetCurrentProcessId(), never, reinterpret_cast<LPARAM>(&called)), 0);
    EXPECT_FALSE(called);

    // Having no windows counts as a complete enumeration, so the call succeeds without running the
    // callback.
    EXPECT_TRUE(EnumWindows([](HWND, LPARAM lParam) -> BOOL { return *reinterpret_cast<bool*>(lParam) = true; },
                            reinterpret_cast<LPARAM>(&called)));
    EXPECT_FALSE(called);
    EXPECT_EQ(GetForegroundWindow(), nullptr);

    StartedProcess child(ChildProgram() + " sleep -1");
    ASSERT_TRUE(child.Started());
    const DWORD start = GetTickCount();
    EXPECT_EQ(WaitForInputIdle(child.Info().hProcess, 10000), WAIT_FAILED);
    // Half of the ten seconds allowed is the limit, to tell an immediate failure from a wait that
    // ran out. Unsigned subtraction stays right when the tick count wraps.
    EXPECT_LT(GetTickCount() - start, 5000u) << "no window can come without a display: no waiting";
#endif
}

TEST(Win32Process, ShellExecuteRunsProgramsAndHandsDocumentsToTheOpener)
{
    TempDir dir;
#if !defined(_WIN32)
    WriteFile(dir.File("report.txt"), "text");
    // A stand-in for the desktop's opener, which records what it was given.
    WriteFile(dir.File("xdg-open"), "#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir.File("opened") + "\"\n", true);
    // Copied, because the pointer from getenv may no longer be valid after setenv.
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
#endif

    // Opens file and returns hInstApp; a process handle given back through the last parameter is
    // the caller's to close.
    const auto execute = [](const char* file, const char* parameters, const char* directory, HANDLE& process) {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        // Without this flag no process handle is returned to wait on.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = "open";
        info.lpFile = file;
        info.lpParameters = parameters;
        info.lpDirectory = directory;
        const BOOL result = ShellExecuteExA(&info);
        process = info.hProcess;
        // Success is reported twice, by the return value and by an hInstApp above 32, and the two
        // must agree.
        EXPECT_EQ(result != FALSE, reinterpret_cast<INT_PTR>(info.hInstApp) > 32);
        return reinterpret_cast<INT_PTR>(info.hInstApp);
    };
    HANDLE process = nullptr;

    // An executable runs directly, with its parameters, in the directory.
    const std::string program = ChildProgram();
    EXPECT_GT(execute(program.c_str(), " args out \"one two\" three", dir.Path().c_str(), process), 32);
    ASSERT_NE(process, nullptr);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    // The output path "out" was relative, so finding the file here shows that the directory was
    // applied before the program ran.
    EXPECT_EQ(SplitFields(ReadFile(dir.File("out"))),
              (std::vector<std::string>{dir.Path(), "one two", "three"}));

#if !defined(_WIN32) // Windows hands documents to the program its registry names
    // A document goes to xdg-open as one absolute path.
    setenv("PATH", (dir.Path() + ":" + savedPath).c_str(), 1);
    EXPECT_GT(execute("report.txt", "", dir.Path().c_str(), process), 32);
    ASSERT_NE(process, nullptr);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    EXPECT_EQ(ReadFile(dir.File("opened")), dir.File("report.txt"));

    // Without an opener, a document has no association.
    setenv("PATH", "/velcore/nowhere", 1);
    // PATH now names a folder without an opener, while the document itself exists, so the error
    // concerns the association and not the file.
    EXPECT_EQ(execute(dir.File("report.txt").c_str(), "", nullptr, process), SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
    // Put back for the calls below and for later tests in the same process.
    setenv("PATH", savedPath.c_str(), 1);

    EXPECT_EQ(execute("velcore_no_such_file", "", nullptr, process), SE_ERR_FNF);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The handle parameter is overwritten by each call, so this null comes from the failed one.
    EXPECT_EQ(process, nullptr);

    // Even an executable has no "print" action, so the verb decides before the file does.
    SHELLEXECUTEINFOA print{};
    print.cbSize = sizeof print;
    print.lpVerb = "print";
    print.lpFile = program.c_str();
    EXPECT_FALSE(ShellExecuteExA(&print));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(print.hInstApp), SE_ERR_NOASSOC);
#endif
}

} // namespace
