// SPDX-License-Identifier: BSL-1.0
// Launches a workshop program and watches it: the process manager starts it
// (never through a shell), the application watcher follows it on its timer
// thread and drops it from the register of launched applications once it
// has ended, and the host asks the watcher meanwhile, as a quit decision
// does.
//
//   velcore-example-watch PROGRAM [ARGUMENT...]
#include <velcore/C_ApplicationWatcher.h>
#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_Application.h>
#include <VelCtxt/C_GlobalContext.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// One argument of a command line split by the Windows rules: quoted when it
// holds a blank or a quote, a quote escaped, backslashes before it doubled.
std::string Quote(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument)
    {
        if (c == '\\')
            ++backslashes;
        else
        {
            quoted.append(c == '"' ? backslashes + 1 : 0, '\\');
            backslashes = 0;
        }
        quoted += c;
    }
    return quoted.append(backslashes, '\\') + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    // The program as the station's catalogue knows it: a name and the path
    // by which the watcher recognises its process.
    C_GlobalContext global;
    C_Application program;
    program.m_sName = "diagnostic-program";
    program.m_sPath = argv[1];
    global.GetSoftwareData().AddApplication(program);

    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + Quote(argv[i]);
    int exitCode = 0;
    C_ProcessManager().LaunchApplication(commandLine.c_str(), program, 0, exitCode);
    if (exitCode == -1)
    {
        std::fprintf(stderr, "watch example: cannot launch %s\n", commandLine.c_str());
        return 1;
    }

    C_ApplicationWatcher& watcher = C_ApplicationWatcher::GetInstance();
    watcher.Initialize(global);
    watcher.RegisterLaunchedApplication(program.m_sName, static_cast<int>(program.m_uiProcessId));
    std::printf("launched %s as process %u\n", program.m_sName.c_str(), program.m_uiProcessId);

    // The fast pace while someone waits for the program, then the slow one.
    watcher.WatchApplications(true);
    const auto start = std::chrono::steady_clock::now();
    int instances = 0;
    while (watcher.IsRunningApplication(program.m_sName))
    {
        watcher.GetNbRunningInstances(program.m_sName, instances);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    watcher.WatchApplications(false);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("the watcher saw it end after about %lld ms (%d instance while it ran)\n",
                static_cast<long long>(elapsed), instances);
    watcher.Finalize();
    return 0;
}
