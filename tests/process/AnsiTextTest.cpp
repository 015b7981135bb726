// SPDX-License-Identifier: BSL-1.0
// Names that are not plain ASCII across the Windows API, end to end with
// real processes, files and windows: the host speaks Windows-1252; Linux
// names its files in UTF-8, Windows in Unicode. Run under the "C" and a
// UTF-8 locale, and under Wine against the real functions.
#include "ProcessTestSupport.h"
#include "support/CapturingChannel.h"

#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_Application.h>
#include <win32/codepage.h>

#include <Poco/File.h>
#include <Poco/Path.h>

using namespace velcore_test;

namespace {

// "tøøl" in Windows-1252, and in UTF-8, the encoding the tests give Poco
// its file names in on every system.
const std::string kToolAnsi = std::string("t\xF8\xF8l") + EXECUTABLE_SUFFIX;
const std::string kToolUtf8 = std::string("t\xC3\xB8\xC3\xB8l") + EXECUTABLE_SUFFIX;

// A path in dir, in UTF-8.
std::string In(const TempDir& dir, const std::string& name)
{
    return dir.Path() + Poco::Path::separator() + name;
}

// A copy of the child program under a name given in UTF-8.
std::string CopyOfChild(const std::string& utf8Path)
{
    Poco::File(ChildProgram()).copyTo(utf8Path);
    return utf8Path;
}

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
    CopyOfChild(In(dir, kToolUtf8));
    C_ProcessManager manager;
    C_Application application;
    application.m_sName = kToolAnsi;
    application.m_sPath = "C:\\tools\\" + kToolAnsi;
    int exitCode = -1;
    manager.LaunchApplication(("\"" + In(dir, kToolAnsi) + "\" sleep -1").c_str(), application, 0, exitCode);
    KillAtExit cleanup(application.m_uiProcessId);
    ASSERT_EQ(exitCode, 0) << "started by its Windows-1252 path";
    const DWORD pid = application.m_uiProcessId;

    EXPECT_EQ(SnapshotName(pid), velwin32::Utf8ToWide(kToolUtf8));

    CapturingChannel::Ptr log = CapturingChannel::Install();
    const std::string upper = "T\xF8\xF8L" + std::string(EXECUTABLE_SUFFIX);
    struct S_Case
    {
        std::string m_sName;
        DWORD m_dwPid;
        bool m_bRunning;
    } const cases[] = {
        {kToolAnsi, pid, true},
        {upper, pid, true},                          // A to Z in any case
        {kToolAnsi, GetCurrentProcessId(), false},   // another process's id
        {kToolUtf8, pid, false},                     // UTF-8 is not the host's code page
        {"t??l" + std::string(EXECUTABLE_SUFFIX), pid, false}, // what a narrowing by locale made of it
    };
    for (const S_Case& c : cases)
        EXPECT_EQ(Running(c.m_sName, c.m_dwPid), c.m_bRunning) << c.m_sName;
    EXPECT_TRUE(log->Contains("ProcessManager::IsProcessRunning = Process name : " + kToolAnsi + "\n"));
}

TEST(AnsiText, CommandLinesFoldersAndEnvironmentReachTheChild)
{
    TempDir dir;
    Poco::File(In(dir, "\xC3\xA9")).createDirectory();
    const std::string folderAnsi = In(dir, "\xE9");
    const std::string folderUtf8 = In(dir, "\xC3\xA9");
    CopyOfChild(folderUtf8 + Poco::Path::separator() + kToolUtf8);
    // What a Windows program needs to start, then the text.
    std::string environment;
    if (const char* root = std::getenv("SystemRoot"))
        environment += std::string("SystemRoot=") + root + '\0';
    environment += std::string("VEL_TEXT=\xE9 \x80") + '\0';

    auto run = [&](const std::string& arguments) {
        std::string line = "\"" + ChildProgram() + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, &environment[0],
                                   folderAnsi.c_str(), &startup, &info))
            << arguments;
        WaitForSingleObject(info.hProcess, 10000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    };
    // vel_child writes its working folder in UTF-8 on both systems
    // (std::filesystem), its arguments and environment as the system gives
    // them to a program.
    run("args " + In(dir, "args") + " \"\xE9 \x80\" caf\xE9");
    EXPECT_EQ(SplitFields(ReadFile(In(dir, "args"))),
              (std::vector<std::string>{folderUtf8, AsSystemText("\xC3\xA9 \xE2\x82\xAC"), AsSystemText("caf\xC3\xA9")}));
    run("env " + In(dir, "env") + " VEL_TEXT");
    EXPECT_EQ(ReadFile(In(dir, "env")), AsSystemText("\xC3\xA9 \xE2\x82\xAC"));

    // The shell: a program named in Windows-1252, in a folder so named.
    const std::string parameters = "args " + In(dir, "shell") + " \xE9";
    SHELLEXECUTEINFOA execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS;
    execute.lpVerb = "open";
    execute.lpFile = kToolAnsi.c_str();
    execute.lpParameters = parameters.c_str();
    execute.lpDirectory = folderAnsi.c_str();
    execute.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExA(&execute));
    EXPECT_EQ(WaitForSingleObject(execute.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(execute.hProcess);
    EXPECT_EQ(SplitFields(ReadFile(In(dir, "shell"))),
              (std::vector<std::string>{folderUtf8, AsSystemText("\xC3\xA9")}));
}

TEST(AnsiText, NameOutsideWindows1252GivesAQuestionMarkAndMatchesNoOtherName)
{
    TempDir dir;
    const std::string suffix = EXECUTABLE_SUFFIX;
    // L with stroke has no Windows-1252 byte; the euro sign is 0x80.
    ForeignProcess stroke({CopyOfChild(In(dir, "t\xC5\x81l" + suffix)), "sleep", "-1"});
    ForeignProcess euro({CopyOfChild(In(dir, "t\xE2\x82\xACl" + suffix)), "sleep", "-1"});
    ASSERT_TRUE(stroke.Started() && euro.Started());
    ASSERT_TRUE(WaitUntil([&] { return SnapshotName(stroke.Pid()) != L"<absent>"; }));

    EXPECT_EQ(SnapshotName(stroke.Pid()), L"t\u0141l" + velwin32::Utf8ToWide(suffix));
    EXPECT_TRUE(Running("t?l" + suffix, stroke.Pid())) << "the character that has no byte is '?'";
    EXPECT_FALSE(Running("tAl" + suffix, stroke.Pid())) << "the low byte of U+0141";
    EXPECT_FALSE(Running("tl" + suffix, stroke.Pid()));
    EXPECT_TRUE(Running("t\x80l" + suffix, euro.Pid()));
    EXPECT_FALSE(Running("t\xACl" + suffix, euro.Pid())) << "the low byte of U+20AC";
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
    StartedProcess client("\"" + m_sPath + "\" \"" + title + "\"");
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

} // namespace
