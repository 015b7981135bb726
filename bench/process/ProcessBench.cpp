// IsProcessRunning for a running process, against `pgrep -x NAME` answering
// the same question in the same run. Prints both times and their ratio.
//
// The process manager logs every process it walks; the lines go through
// the debug stream into a Poco channel that discards them, so building and
// routing them is part of the measured time, as in a host.
#include <velcore/C_ProcessManager.h>

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const NAME = "sleep";
pid_t g_target = -1;

pid_t Spawn(std::vector<const char*> argv, bool quiet)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void IsProcessRunning(benchmark::State& state)
{
    C_ProcessManager manager;
    for (auto _ : state)
    {
        bool running = false;
        manager.IsProcessRunning(NAME, "/usr/bin/sleep", "exe", "", running, static_cast<unsigned int>(g_target));
        if (!running)
            state.SkipWithError("IsProcessRunning did not find the process");
        benchmark::DoNotOptimize(running);
    }
}

void Pgrep(benchmark::State& state)
{
    for (auto _ : state)
    {
        const pid_t pid = Spawn({"pgrep", "-x", NAME}, true);
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("pgrep did not find the process");
    }
}

BENCHMARK(IsProcessRunning)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pgrep)->Unit(benchmark::kMicrosecond);

// Keeps the real time per iteration of each benchmark.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    Poco::Logger::root().setChannel(Poco::AutoPtr<Poco::NullChannel>(new Poco::NullChannel()));
    Poco::Logger::root().setLevel(Poco::Message::PRIO_INFORMATION);
    Poco::Logger::setChannel("", Poco::AutoPtr<Poco::NullChannel>(new Poco::NullChannel()));

    g_target = Spawn({NAME, "600"}, false);
    if (g_target < 0)
    {
        std::fprintf(stderr, "could not start %s\n", NAME);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kill(g_target, SIGKILL);
    waitpid(g_target, nullptr, 0);

    const double ours = reporter.m_times["IsProcessRunning"];
    const double pgrep = reporter.m_times["Pgrep"];
    if (ours > 0 && pgrep > 0)
        std::printf("\nIsProcessRunning: %.1f us   pgrep -x %s: %.1f us   ratio pgrep/IsProcessRunning: %.2f\n", ours,
                    NAME, pgrep, pgrep / ours);
    return 0;
}
