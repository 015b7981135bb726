// velcore proc find|launch: processes through the process manager.
#include "Commands.h"
#include "TerminalText.h"

#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_Application.h>
#include <win32/codepage.h>
#include <win32/startname.h>
#include <win32/win32.h>

#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <iostream>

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
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    {
        const bool named = Poco::icompare(velwin32::WideToUtf8(entry.szExeFile), name) == 0 ||
                           Poco::icompare(velwin32::WideToUtf8(velwin32::ProcessStartName(entry)), name) == 0;
        if (entry.th32ProcessID != GetCurrentProcessId() && named)
            ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return true;
}

class ProcCommand : public ToolCommand
{
public:
    const char* Name() const override { return "proc"; }
    const char* Summary() const override { return "find a running process, or launch a program"; }
    std::vector<std::string> Options() const override { return {"wait", "workdir"}; }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore proc find NAME             the id of every process whose executable is NAME,\n"
               "                                    or that was started by a path (a link) named NAME,\n"
               "                                    one a line (exit 0), or 'not running' (exit 1)\n"
               "  velcore proc find NAME PID        'running' (exit 0) when a process of that name\n"
               "                                    and id PID runs, else 'not running' (exit 1)\n"
               "  velcore proc launch CMDLINE [--wait MS] [--workdir DIR]\n"
               "                                    start CMDLINE (one argument; split by the Windows\n"
               "                                    rules, never through a shell) and print its id and\n"
               "                                    exit code; --wait 0 (default) does not wait, -1 waits\n"
               "                                    without limit, and 259 means still running\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        const std::string& verb = Arg(args, 0, "find or launch");
        C_ProcessManager manager;
        if (verb == "find")
        {
            const std::string& name = Arg(args, 1, "NAME");
            ExpectArgCount(args, 3);
            if (args.size() == 2)
            {
                std::vector<DWORD> ids;
                if (!ProcessesNamed(name, ids))
                    throw ToolError("cannot read the list of processes");
                for (DWORD id : ids)
                    std::cout << id << "\n";
                if (ids.empty())
                    std::cout << "not running\n";
                return ids.empty() ? 1 : 0;
            }
            const std::string& pidText = args[2];
            unsigned int pid = 0;
            if (!Poco::NumberParser::tryParseUnsigned(pidText, pid))
                throw ToolError("PID must be a process id, not '" + pidText + "'", true);
            bool running = false;
            const std::string ansiName = ToLibrary(name);
            if (!manager.IsProcessRunning(ansiName.c_str(), ansiName.c_str(), "", "", running, pid))
                throw ToolError("cannot read the list of processes");
            std::cout << (running ? "running" : "not running") << "\n";
            return running ? 0 : 1;
        }
        if (verb == "launch")
        {
            const std::string& commandLine = Arg(args, 1, "CMDLINE");
            ExpectArgCount(args, 2);
            const std::string ansiCommandLine = ToLibrary(commandLine);
            C_Application application;
            application.m_sName = ansiCommandLine;
            application.m_sWorkingDir = ToLibrary(Option(options, "workdir", ""));
            int exitCode = 0;
            manager.LaunchApplication(ansiCommandLine.c_str(), application, IntOption(options, "wait", 0), exitCode);
            if (exitCode == -1)
                throw ToolError("cannot launch '" + commandLine + "'");
            std::cout << "pid=" << application.m_uiProcessId << " exit=" << exitCode << "\n";
            return 0;
        }
        throw ToolError("unknown proc form '" + verb + "'", true);
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeProcCommand()
{
    return std::make_unique<ProcCommand>();
}

} // namespace velcore_tool
