// Names that are not plain ASCII across the Windows layer, end to end with
// real processes, files and windows: the host speaks Windows-1252, Linux
// UTF-8. Run under the "C" and a UTF-8 locale.
#include "ProcessTestSupport.h"
#include "support/CapturingChannel.h"

#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_Application.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace velcore_test;

namespace {

#if defined(_WIN32)
// Windows-1252 text at the operating-system seam is converted by our POSIX
// layer; on Windows the system holds the ANSI text itself.
TEST(AnsiText, ConvertedAtTheSeamByThePosixLayerOnly)
{
    GTEST_SKIP() << "POSIX only: our layer converts Windows-1252 at the seam; Windows holds ANSI text itself";
}
#else

// "tøøl" in Windows-1252, and in UTF-8 as the file is named on disk.
const std::string kToolAnsi = "t\xF8\xF8l";
const std::string kToolUtf8 = "t\xC3\xB8\xC3\xB8l";

// The executable name of the process in a snapshot, or "<absent>".
std::wstring SnapshotName(DWORD pid)
{
    std::wstring name = L"<absent>";
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == pid)
            name = entry.szExeFile;
    CloseHandle(snapshot);
    return name;
}

// Whether the process manager finds a process of that executable and id.
bool Running(const std::string& name, DWORD pid)
{
    C_ProcessManager manager;
    bool running = false;
    const std::string path = "C:\\tools\\" + name;
    EXPECT_TRUE(manager.IsProcessRunning(name.c_str(), path.c_str(), "exe", "", running, pid));
    return running;
}

TEST(AnsiText, ProgramNamedInWindows1252IsFoundByThatName)
{
    TempDir dir;
    WriteFile(dir.File(kToolUtf8), ReadFile(ChildProgram()), true);
    C_ProcessManager manager;
    C_Application application;
    application.m_sName = kToolAnsi;
    application.m_sPath = "C:\\tools\\" + kToolAnsi;
    int exitCode = -1;
    manager.LaunchApplication((dir.File(kToolAnsi) + " sleep -1").c_str(), application, 0, exitCode);
    KillAtExit cleanup(application.m_uiProcessId);
    ASSERT_EQ(exitCode, 0) << "started by its Windows-1252 path";
    const DWORD pid = application.m_uiProcessId;

    EXPECT_EQ(SnapshotName(pid), L"t\u00F8\u00F8l");

    CapturingChannel::Ptr log = CapturingChannel::Install();
    struct S_Case
    {
        std::string m_sName;
        DWORD m_dwPid;
        bool m_bRunning;
    } const cases[] = {
        {kToolAnsi, pid, true},
        {"T\xF8\xF8L", pid, true},                  // A to Z in any case
        {kToolAnsi, static_cast<DWORD>(getpid()), false}, // another process's id
        {kToolUtf8, pid, false},                    // UTF-8 is not the host's code page
        {"t??l", pid, false},                       // what a narrowing by locale made of it
    };
    for (const S_Case& c : cases)
        EXPECT_EQ(Running(c.m_sName, c.m_dwPid), c.m_bRunning) << c.m_sName;
    EXPECT_TRUE(log->Contains("ProcessManager::IsProcessRunning = Process name : " + kToolAnsi + "\n"));
}

TEST(AnsiText, CommandLinesFoldersAndEnvironmentReachTheChildInUtf8)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("\xC3\xA9").c_str(), 0755), 0);
    const std::string folderAnsi = dir.File("\xE9");
    const std::string folderUtf8 = dir.File("\xC3\xA9");
    WriteFile(folderUtf8 + "/" + kToolUtf8, ReadFile(ChildProgram()), true);
    const char environment[] = "VEL_TEXT=\xE9 \x80\0";

    auto run = [&](const std::string& arguments) {
        std::string line = ChildProgram() + " " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        EXPECT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, const_cast<char*>(environment),
                                   folderAnsi.c_str(), &startup, &info))
            << arguments;
        WaitForSingleObject(info.hProcess, 10000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    };
    run("args " + dir.File("args") + " \"\xE9 \x80\" caf\xE9");
    EXPECT_EQ(SplitFields(ReadFile(dir.File("args"))),
              (std::vector<std::string>{folderUtf8, "\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9"}));
    run("env " + dir.File("env") + " VEL_TEXT");
    EXPECT_EQ(ReadFile(dir.File("env")), "\xC3\xA9 \xE2\x82\xAC");

    // The shell: a program named in Windows-1252, in a folder so named.
    const std::string parameters = "args " + dir.File("shell") + " \xE9";
    SHELLEXECUTEINFOA execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS;
    execute.lpVerb = "open";
    execute.lpFile = kToolAnsi.c_str();
    execute.lpParameters = parameters.c_str();
    execute.lpDirectory = folderAnsi.c_str();
    ASSERT_TRUE(ShellExecuteExA(&execute));
    EXPECT_EQ(WaitForSingleObject(execute.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(execute.hProcess);
    EXPECT_EQ(SplitFields(ReadFile(dir.File("shell"))), (std::vector<std::string>{folderUtf8, "\xC3\xA9"}));
}

TEST(AnsiText, NameOutsideWindows1252GivesAQuestionMarkAndMatchesNoOtherName)
{
    TempDir dir;
    const std::string stroke = dir.File("t\xC5\x81l"); // L with stroke: no Windows-1252 byte
    const std::string euro = dir.File("t\xE2\x82\xACl"); // the euro sign: 0x80
    WriteFile(stroke, ReadFile(ChildProgram()), true);
    WriteFile(euro, ReadFile(ChildProgram()), true);
    ForeignProcess strokeProcess({stroke, "sleep", "-1"});
    ForeignProcess euroProcess({euro, "sleep", "-1"});
    ASSERT_TRUE(strokeProcess.Started() && euroProcess.Started());

    EXPECT_EQ(SnapshotName(strokeProcess.Pid()), L"t\u0141l");
    EXPECT_TRUE(Running("t?l", strokeProcess.Pid())) << "the character that has no byte is '?'";
    EXPECT_FALSE(Running("tAl", strokeProcess.Pid())) << "the low byte of U+0141";
    EXPECT_FALSE(Running("tl", strokeProcess.Pid()));
    EXPECT_TRUE(Running("t\x80l", euroProcess.Pid()));
    EXPECT_FALSE(Running("t\xACl", euroProcess.Pid())) << "the low byte of U+20AC";
}

class AnsiWindows : public XServerTest
{
protected:
    bool Visible(const std::string& title)
    {
        C_ProcessManager manager;
        bool visible = false;
        manager.IsWindowVisible(m_sName.c_str(), m_sPath.c_str(), "exe", title.c_str(), visible);
        return visible;
    }

    const std::string m_sPath = UniqueWindowsProgram();
    const std::string m_sName = FileNamePart(m_sPath);
};

TEST_F(AnsiWindows, WindowTitledInWindows1252IsFoundByThatTitle)
{
    // "Prüfung €", passed on an ANSI command line.
    const std::string title = "Pr\xFC" "fung \x80";
    StartedProcess client(m_sPath + " \"" + title + "\"");
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(WaitForWindows(client.Pid(), 1));
    HWND window = WindowsOf(client.Pid())[0];
    char narrow[32];
    EXPECT_EQ(GetWindowTextA(window, narrow, sizeof narrow), 9);
    EXPECT_EQ(std::string(narrow), title);
    wchar_t wide[32];
    EXPECT_EQ(GetWindowTextW(window, wide, 32), 9);
    EXPECT_EQ(std::wstring(wide), L"Pr\u00FCfung \u20AC");

    struct S_Case
    {
        std::string m_sTitle;
        bool m_bFound;
    } const cases[] = {
        {title, true},
        {"Pr\xFC", true},
        {"Pr\xC3\xBC" "fung \xE2\x82\xAC", true}, // a caller that gives UTF-8 still finds it
        {"Pr\xDC", false},                       // the prefix is case-sensitive
        {"Pr?fung", false},
        {"Pr\xFC" "fung \x81", false},
    };
    for (const S_Case& c : cases)
        EXPECT_EQ(Visible(c.m_sTitle), c.m_bFound) << c.m_sTitle;
}

TEST_F(AnsiWindows, TitleOutsideWindows1252GivesAQuestionMark)
{
    // "Prüfung ✓", set by a program that the host did not start.
    ForeignProcess client({m_sPath, "Pr\xC3\xBC" "fung \xE2\x9C\x93"});
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(WaitForWindows(client.Pid(), 1));
    EXPECT_EQ(TextOf(WindowsOf(client.Pid())[0]), "Pr\xFC" "fung ?");
    EXPECT_TRUE(Visible("Pr\xFC" "fung"));
    EXPECT_FALSE(Visible("Pr\xFC" "fung \x13")) << "the low byte of U+2713";
}

#endif

} // namespace
