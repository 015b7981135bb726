// IsProcessRunning for a running process against two anchors answering the
// same question in the same run:
// - a lean in-process scan that walks /proc in the same order and reads
//   only each process's exe link, stopping at the first match;
// - `pgrep -x NAME`, started and waited for.
// First at the machine's own number of processes (about 200 on a quiet
// one), then with extra sleeping processes started up to about 1,200; the
// benchmark ends exactly the processes it started. The process looked for
// is started last, so every walk goes through the others first.
//
// The process manager logs every process it walks; the lines go through the
// debug stream into a Poco channel that discards them, so building and
// routing them is part of the measured time, as in a host.
#include <velcore/C_ProcessManager.h>

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include "Interleaved.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const kName = "sleep";
const char* const kPath = "/usr/bin/sleep";
const int kManyProcesses = 1200;

pid_t Spawn(std::vector<const char*> argv, bool quiet)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
    {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int CountProcesses()
{
    int count = 0;
    if (DIR* proc = opendir("/proc"))
    {
        while (const dirent* item = readdir(proc))
            count += item->d_name[0] >= '1' && item->d_name[0] <= '9';
        closedir(proc);
    }
    return count;
}

bool Ours(pid_t target)
{
    C_ProcessManager manager;
    bool running = false;
    manager.IsProcessRunning(kName, kPath, "exe", "", running, static_cast<unsigned int>(target));
    return running;
}

// The lean scan: the exe link of each process in /proc order, its file
// name compared with kName, stopping at the first process that matches.
bool Lean(pid_t target)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool running = false;
    char path[64];
    char link[4096];
    while (const dirent* item = readdir(proc))
    {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(item->d_name, &end, 10);
        if (end == item->d_name || *end != '\0')
            continue;
        std::snprintf(path, sizeof path, "/proc/%lu/exe", pid);
        const ssize_t length = readlink(path, link, sizeof link - 1);
        if (length <= 0)
            continue;
        link[length] = '\0';
        const char* slash = std::strrchr(link, '/');
        if (std::strcmp(slash ? slash + 1 : link, kName) == 0 && pid == static_cast<unsigned long>(target))
        {
            running = true;
            break;
        }
    }
    closedir(proc);
    return running;
}

bool Pgrep()
{
    const pid_t pid = Spawn({"pgrep", "-x", kName}, true);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, bool (*find)(pid_t), pid_t target)
{
    for (auto _ : state)
        if (!find(target))
            state.SkipWithError("the process was not found");
}

void MeasurePgrep(benchmark::State& state)
{
    for (auto _ : state)
        if (!Pgrep())
            state.SkipWithError("pgrep did not find the process");
}

// All sides find the target; ours and the lean scan find no process of
// that name with another id.
void CheckAnswers(pid_t target)
{
    velbench::CheckSame(Ours(target) && Lean(target) && Pgrep(), "the running process is found");
    velbench::CheckSame(!Ours(target + 100000) && !Lean(target + 100000), "a process id that is not running");
}

// The processes this benchmark started, ended and reaped on every path.
class Started
{
public:
    ~Started() { EndAll(); }
    pid_t Add(pid_t pid)
    {
        if (pid > 0)
            m_vPids.push_back(pid);
        return pid;
    }
    void EndAll()
    {
        for (pid_t pid : m_vPids)
            kill(pid, SIGKILL);
        for (pid_t pid : m_vPids)
            waitpid(pid, nullptr, 0);
        m_vPids.clear();
    }

private:
    std::vector<pid_t> m_vPids;
};

void AddComparison(velbench::Comparisons& comparisons, const std::string& name, pid_t target)
{
    comparisons.Add(name,
                    {{"IsProcessRunning", [target](benchmark::State& s) { Measure(s, Ours, target); }},
                     {"lean exe-link scan", [target](benchmark::State& s) { Measure(s, Lean, target); }},
                     {"pgrep -x", MeasurePgrep}},
                    [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->MinTime(0.1); });
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = velbench::TakeRounds(argc, argv);
    Poco::Logger::root().setChannel(Poco::AutoPtr<Poco::NullChannel>(new Poco::NullChannel()));
    Poco::Logger::root().setLevel(Poco::Message::PRIO_INFORMATION);
    Poco::Logger::setChannel("", Poco::AutoPtr<Poco::NullChannel>(new Poco::NullChannel()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Started started;
    std::vector<std::string> names;
    std::vector<int> counts;

    // At the machine's own number of processes.
    const pid_t fewTarget = started.Add(Spawn({kName, "3600"}, false));
    if (fewTarget < 0)
    {
        std::fprintf(stderr, "could not start %s\n", kName);
        return 1;
    }
    CheckAnswers(fewTarget);
    counts.push_back(CountProcesses());
    names.push_back("IsProcessRunning, " + std::to_string(counts.back()) + " processes");
    {
        velbench::Comparisons comparisons;
        AddComparison(comparisons, names.back(), fewTarget);
        comparisons.Register(rounds);
        comparisons.Run();
        benchmark::ClearRegisteredBenchmarks();
        comparisons.PrintSummary();
    }

    // With extra processes up to about kManyProcesses, the target last.
    for (int count = CountProcesses(); count < kManyProcesses - 1; ++count)
        if (started.Add(Spawn({kName, "3600"}, false)) < 0)
            break;
    const pid_t manyTarget = started.Add(Spawn({kName, "3600"}, false));
    CheckAnswers(manyTarget);
    counts.push_back(CountProcesses());
    names.push_back("IsProcessRunning, " + std::to_string(counts.back()) + " processes");
    velbench::Comparisons comparisons;
    AddComparison(comparisons, names.back(), manyTarget);
    comparisons.Register(rounds);
    comparisons.Run();
    started.EndAll();
    comparisons.PrintSummary();
    const velbench::Samples& ours = comparisons.Find(names.back(), "IsProcessRunning");
    const velbench::Samples& lean = comparisons.Find(names.back(), "lean exe-link scan");
    const velbench::Samples& pgrep = comparisons.Find(names.back(), "pgrep -x");
    std::printf("\nat %d processes, medians of %d rounds: IsProcessRunning %.2f ms, %.2fx the lean scan's time, "
                "%.2fx faster than pgrep -x\n",
                counts.back(), rounds, ours.Median() / 1e6, velbench::Comparisons::Ratio(ours.Median(), lean.Median()),
                velbench::Comparisons::Ratio(pgrep.Median(), ours.Median()));
    return 0;
}
