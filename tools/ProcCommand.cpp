// SPDX-License-Identifier: BSL-1.0
// velcore proc find|list|launch: processes through the process manager.
#include "Commands.h"
#include "LastLogLine.h"
#include "OneLineText.h"
#include "TerminalText.h"

#include "process/WindowSearch.h"

#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_Application.h>
#include <win32/codepage.h>
#include <win32/startname.h>
#include <win32/win32.h>

#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <iostream>
#include <vector>

namespace velcore_tool {
namespace {

// The ids of the processes whose executable file name, or the file name of
// the path they were started by, is name (compared without regard to case,
// as the process manager compares), this tool left out; false when the list
// of processes cannot be read.
bool ProcessesNamed(const std::string& name, std::vector<DWORD>& ids)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless dwSize holds the size of the structure beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    {
        // One process can carry two names: dash started through a link named sh is found under
        // either, and is still added once.
        const bool named = Poco::icompare(velwin32::WideToUtf8(entry.szExeFile), name) == 0 ||
                           Poco::icompare(velwin32::WideToUtf8(velwin32::ProcessStartName(entry)), name) == 0;
        if (entry.th32ProcessID != GetCurrentProcessId() && named)
            ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return true;
}

// Prints the processes of a snapshot as the process manager walks it (no
// kernel thread), this tool left out, one a line: the id and the name
// IsProcessRunning matches, in the library's code page, and the name it was
// started by in parentheses where that is another. False when the list of
// processes cannot be read.
bool PrintProcesses()
{
    return velcore::process::WalkProcessSnapshot(
        [](const PROCESSENTRY32W& entry, const velcore::process::ProcessNames& names) {
            // Both returns give false, so that the walk goes on to the next process: this tool's
            // own entry is passed over and does not end the list.
            if (entry.th32ProcessID == GetCurrentProcessId())
                return false;
            // The escaping comes last, on the text as it will be printed, so that a control
            // character cannot break the rule of one process a line.
            std::cout << entry.th32ProcessID << " " << OneLineText(ToTerminal(names.Executable()));
            // Names that differ in case alone count as the same and get no parentheses, in keeping
            // with how find compares.
            if (_stricmp(names.Executable(), names.StartName()) != 0)
                std::cout << " (" << OneLineText(ToTerminal(names.StartName())) << ")";
            std::cout << "\n";
            return false;
        });
}

// The system's reasons for a failed launch, from the process manager's log
// lines: the direct start's, and the shell's where it is another.
std::string LaunchFailureReason(const std::vector<std::string>& logged)
{
    // Must stay equal to the start of the process manager's log line: with another wording no line
    // would match, and each failed launch would read "see --verbose".
    const std::string marker = "ProcessManager::LaunchExe(): error = ";
    std::vector<std::string> reasons;
    for (const std::string& line : logged)
    {
        if (line.compare(0, marker.size(), marker) != 0)
            continue;
        std::string reason = line.substr(marker.size());
        // "Access denied.\r\n" becomes "Access denied". When only these characters are left,
        // find_last_not_of gives npos, npos + 1 wraps to 0 and the whole text is erased, so the
        // line adds no reason.
        reason.erase(reason.find_last_not_of(" \t\r\n.") + 1);
        // The direct start and the shell often fail alike; a reason equal to the one before it is
        // not repeated.
        if (!reason.empty() && (reasons.empty() || reasons.back() != reason))
            reasons.push_back(reason);
    }
    if (reasons.empty())
        return "see --verbose";
    // Two reasons A and B give "A (through the shell: B)"; the order of the log lines decides
    // which is which, and a third would be left out.
    return reasons.size() == 1 ? reasons[0] : reasons[0] + " (through the shell: " + reasons[1] + ")";
}

// The first argument picks the form in Run. Answers go to standard output and the exit status,
// while failures leave as a ToolError, with true as its second argument where the command line
// itself is wrong.
class ProcCommand : public ToolCommand
{
public:
    const char* Name() const override { return "proc"; }
    const char* Summary() const override { return "list or find running processes, or launch a program"; }
    std::vector<S_Form> Forms() const override
    {
        // The number counts the arguments after the verb, so find has 2 for NAME and PID. The
        // option names must be those that Run looks up.
        return {{"find", 2, {}}, {"list", 0, {}}, {"launch", 1, {"wait", "workdir"}}};
    }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore proc find NAME             the id of every process whose executable is NAME,\n"
               "                                    or that was started by a path (a link) named NAME,\n"
               "                                    one a line (exit 0), or 'not running' (exit 1)\n"
               "  velcore proc find NAME PID        'running' (exit 0) when a process of that name\n"
               "                                    and id PID runs, else 'not running' (exit 1)\n"
               "  velcore proc list                 every process, one a line: its id and its\n"
               "                                    executable's name, and in parentheses the name it\n"
               "                                    was started by where that is another: the names\n"
               "                                    that find and the library match (12 dash (sh))\n"
               "  velcore proc launch CMDLINE [--wait MS] [--workdir DIR]\n"
               "                                    start CMDLINE (one argument; split by the Windows\n"
               "                                    rules, never through a shell) and print its id,\n"
               "                                    pid=ID; with --wait also its exit code, exit=CODE:\n"
               "                                    --wait 0 (default) does not wait, -1 waits without\n"
               "                                    limit, and 259 means still running after the wait\n"
               "find and list leave this tool out. list gives the names in the library's code page\n"
               "(a character that it cannot hold is ?), escaped as windows list escapes titles.\n"
               "Exit status 1 when the list of processes cannot be read or CMDLINE cannot be\n"
               "started; the reason is the system's.\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        const std::string& verb = Arg(args, 0, "find, list or launch");
        C_ProcessManager manager;
        if (verb == "find")
        {
            const std::string& name = Arg(args, 1, "NAME");
            // With NAME alone the ids come from ProcessesNamed, which compares in UTF-8 and so
            // takes name as it is; the form with a PID asks the process manager, which needs the
            // name in the library's code page.
            if (args.size() == 2)
            {
                std::vector<DWORD> ids;
                if (!ProcessesNamed(name, ids))
                    throw ToolError("cannot read the list of processes");
                for (DWORD id : ids)
                    std::cout << id << "\n";
                if (ids.empty())
                    std::cout << "not running\n";
                // No match is an answer and not an error: it has its own line of output and status
                // 1, without a ToolError.
                return ids.empty() ? 1 : 0;
            }
            // NAME is present and the size is not 2, so a third argument exists here.
            const std::string& pidText = args[2];
            unsigned int pid = 0;
            // Text that is not wholly a number, such as 12x, is refused here, so it is never
            // looked up as some other id.
            if (!Poco::NumberParser::tryParseUnsigned(pidText, pid))
                throw ToolError("PID must be a process id, not '" + pidText + "'", true);
            bool running = false;
            const std::string ansiName = ToLibrary(name);
            // The return value tells whether the processes could be read, and running holds the
            // answer. They are tested apart, so that an unreadable list does not pass for "not
            // running".
            if (!manager.IsProcessRunning(ansiName.c_str(), ansiName.c_str(), "", "", running, pid))
                throw ToolError("cannot read the list of processes");
            std::cout << (running ? "running" : "not running") << "\n";
            return running ? 0 : 1;
        }
        if (verb == "list")
        {
            if (!PrintProcesses())
                throw ToolError("cannot read the list of processes");
            return 0;
        }
        if (verb == "launch")
        {
            const std::string& commandLine = Arg(args, 1, "CMDLINE");
            // The library gets the converted text; commandLine keeps the user's own spelling for
            // the error message.
            const std::string ansiCommandLine = ToLibrary(commandLine);
            C_Application application;
            application.m_sName = ansiCommandLine;
            application.m_sWorkingDir = ToLibrary(Option(options, "workdir", ""));
            const int wait = IntOption(options, "wait", 0);
            int exitCode = 0;
            std::vector<std::string> logged;
            {
                // The block limits the capture to the launch and puts the logger's channel back
                // right after it. Lines() refers into log, so the lines must be copied before log
                // goes.
                const LastLogLine log;
                manager.LaunchApplication(ansiCommandLine.c_str(), application, wait, exitCode);
                logged = log.Lines();
            }
            if (exitCode == -1)
                throw ToolError("cannot launch '" + commandLine + "': " +
                                velwin32::Windows1252ToUtf8(LaunchFailureReason(logged)));
            // The id comes back in application, which LaunchApplication fills in.
            std::cout << "pid=" << application.m_uiProcessId;
            // Without a wait there is no exit code to tell. Any other value prints it, -1
            // included: "pid=120 exit=0".
            if (wait != 0)
                std::cout << " exit=" << exitCode;
            std::cout << "\n";
            return 0;
        }
        throw ToolError("unknown proc form '" + verb + "'", true);
    }
};

} // namespace

// The one name here with external linkage: the class stays in the unnamed namespace and is reached
// through ToolCommand.
std::unique_ptr<ToolCommand> MakeProcCommand()
{
    return std::make_unique<ProcCommand>();
}

} // namespace velcore_tool
