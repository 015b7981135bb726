// SPDX-License-Identifier: BSL-1.0
// IsProcessRunning with a process id against anchors answering the same
// question in the same run, at the machine's own number of processes and
// with extra sleeping processes started up to about 1,200 (the benchmark
// ends exactly the processes it started).
//
// Two settings of the process manager's class stream, each a comparison:
// - dropped (a host that takes only warnings from the process manager):
//   the manager answers from the process of the id alone. Peer: procps'
//   libproc2, procps_pids_select by that id (PIDS_SELECT_PID), reading
//   what it needs for the same answer: state and exe link, and argv[0] or
//   the command name only where the exe link's name does not match. Built
//   where libproc2-dev is installed; left out otherwise. Asked for running
//   processes and for ended ones;
// - logged, through the debug stream into a Poco channel that discards the
//   lines (building and routing them is measured, as in a host): the
//   manager walks the snapshot and logs a line for each process before the
//   one it finds. Anchors: a lean in-process scan that walks /proc in the
//   same order, leaves out the kernel threads as the snapshot does (the
//   thread daemon's children) and reads each other process's exe link,
//   stopping at the match; and `pgrep -x NAME`, started and waited for.
//
// Every side asks about the same sequence of processes, spread over the
// process list (one after the other, round and round), so no answer can be
// kept from the call before; the answers are checked equal before the
// measurement and each one is checked while measuring.
#include <velcore/C_ProcessManager.h>

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include "Interleaved.h"

#if defined(VELBENCH_HAVE_LIBPROC2)
#include <libproc2/pids.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <utility>
#include <spawn.h>
#include <strings.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const kName = "sleep";
const char* const kPath = "/usr/bin/sleep";
const char* const kClassStream = ".\\src\\C_ProcessManager";
const int kManyProcesses = 1200;
const std::size_t kQuestions = 32; // processes asked about, in turn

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

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The process manager's class stream passes its lines on (a channel that
// discards them) or drops them.
void LogClassStream(bool logged)
{
    Poco::Logger::get(kClassStream)
        .setLevel(logged ? Poco::Message::PRIO_INFORMATION : Poco::Message::PRIO_WARNING);
}

bool Ours(pid_t target)
{
    C_ProcessManager manager;
    bool running = false;
    manager.IsProcessRunning(kName, kPath, "exe", "", running, static_cast<unsigned int>(target));
    return running;
}

// The kernel threads, as the snapshot leaves them out: the thread daemon
// and its children, sorted.
std::vector<unsigned long> KernelThreads()
{
    std::vector<unsigned long> threads;
    const int fd = open("/proc/2/task/2/children", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return threads;
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    close(fd);
    if (text.empty())
        return threads;
    threads.push_back(2);
    const char* p = text.c_str();
    for (char* end = nullptr;; p = end)
    {
        const unsigned long pid = std::strtoul(p, &end, 10);
        if (end == p)
            break;
        threads.push_back(pid);
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

// The lean scan: the exe link of each process in /proc order but the
// kernel threads, its file name compared with kName, stopping at the first
// process that matches.
bool Lean(pid_t target)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    const std::vector<unsigned long> kernelThreads = KernelThreads();
    bool running = false;
    char path[64];
    char link[4096];
    while (const dirent* item = readdir(proc))
    {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(item->d_name, &end, 10);
        if (end == item->d_name || *end != '\0')
            continue;
        if (std::binary_search(kernelThreads.begin(), kernelThreads.end(), pid))
            continue;
        std::snprintf(path, sizeof path, "/proc/%lu/exe", pid);
        const ssize_t length = readlink(path, link, sizeof link - 1);
        if (length <= 0)
            continue;
        link[length] = '\0';
        if (std::strcmp(BaseName(link), kName) == 0 && pid == static_cast<unsigned long>(target))
        {
            running = true;
            break;
        }
    }
    closedir(proc);
    return running;
}

bool Pgrep(pid_t)
{
    const pid_t pid = Spawn({"pgrep", "-x", kName}, true);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#if defined(VELBENCH_HAVE_LIBPROC2)
// procps' library, one process by its id: running when it is listed, no
// zombie, and its exe link's file name is kName, or else argv[0]'s (the
// command name without argv[0]), compared as the manager compares.
class Procps
{
public:
    Procps()
    {
        pids_item first[] = {PIDS_STATE, PIDS_EXE};
        pids_item second[] = {PIDS_CMDLINE_V, PIDS_CMD};
        m_bReady = procps_pids_new(&m_pState, first, 2) >= 0 && procps_pids_new(&m_pNames, second, 2) >= 0;
    }
    ~Procps()
    {
        if (m_pState)
            procps_pids_unref(&m_pState);
        if (m_pNames)
            procps_pids_unref(&m_pNames);
    }
    Procps(const Procps&) = delete;
    Procps& operator=(const Procps&) = delete;

    bool Ready() const { return m_bReady; }

    bool Running(pid_t target)
    {
        unsigned id = static_cast<unsigned>(target);
        pids_fetch* fetched = procps_pids_select(m_pState, &id, 1, PIDS_SELECT_PID);
        if (!fetched || fetched->counts->total != 1)
            return false;
        const pids_stack* stack = fetched->stacks[0];
        const char state = PIDS_VAL(0, s_ch, stack, m_pState);
        if (state == 'Z' || state == 'X')
            return false;
        if (strcasecmp(BaseName(PIDS_VAL(1, str, stack, m_pState)), kName) == 0)
            return true;
        fetched = procps_pids_select(m_pNames, &id, 1, PIDS_SELECT_PID);
        if (!fetched || fetched->counts->total != 1)
            return false;
        stack = fetched->stacks[0];
        char** argv = PIDS_VAL(0, strv, stack, m_pNames);
        const char* start = argv && argv[0] && argv[0][0] ? BaseName(argv[0]) : PIDS_VAL(1, str, stack, m_pNames);
        return strcasecmp(start, kName) == 0;
    }

private:
    pids_info* m_pState = nullptr;
    pids_info* m_pNames = nullptr;
    bool m_bReady = false;
};

Procps& Peer()
{
    static Procps peer;
    return peer;
}

bool PeerRunning(pid_t target)
{
    return Peer().Running(target);
}
#endif

// One side asks about questions in turn, expecting expected; setup runs
// before the measurement.
void Measure(benchmark::State& state, bool (*ask)(pid_t), const std::vector<pid_t>& questions, bool expected,
             const std::function<void()>& setup = {})
{
    if (setup)
        setup();
    std::size_t next = 0;
    for (auto _ : state)
    {
        if (ask(questions[next]) != expected)
            state.SkipWithError("an answer changed");
        next = next + 1 == questions.size() ? 0 : next + 1;
    }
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
    const std::vector<pid_t>& Pids() const { return m_vPids; }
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

// kQuestions of the started processes, spread evenly over them.
std::vector<pid_t> Spread(const std::vector<pid_t>& started)
{
    std::vector<pid_t> chosen;
    for (std::size_t i = 0; i < kQuestions; ++i)
        chosen.push_back(started[(i * started.size()) / kQuestions + started.size() / kQuestions / 2]);
    return chosen;
}

// Ids of processes that have ended and been reaped.
std::vector<pid_t> EndedIds()
{
    std::vector<pid_t> ended;
    for (std::size_t i = 0; i < kQuestions; ++i)
    {
        const pid_t pid = Spawn({"true"}, true);
        if (pid > 0 && waitpid(pid, nullptr, 0) == pid)
            ended.push_back(pid);
    }
    return ended;
}

struct S_Questions
{
    std::string m_sCount;
    std::vector<pid_t> m_vRunning;
    std::vector<pid_t> m_vEnded;
};

// Every side gives the expected answer to every question.
void CheckAnswers(const S_Questions& questions)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool running = pass == 0;
        for (pid_t pid : running ? questions.m_vRunning : questions.m_vEnded)
        {
            const std::string what = std::to_string(pid) + (running ? " is running" : " has ended");
            LogClassStream(false);
            velbench::CheckSame(Ours(pid) == running, "IsProcessRunning, class stream dropped: " + what);
            LogClassStream(true);
            velbench::CheckSame(Ours(pid) == running, "IsProcessRunning, class stream logged: " + what);
            velbench::CheckSame(Lean(pid) == running, "the lean scan: " + what);
#if defined(VELBENCH_HAVE_LIBPROC2)
            velbench::CheckSame(PeerRunning(pid) == running, "procps_pids_select: " + what);
#endif
        }
    }
    velbench::CheckSame(Pgrep(0), "pgrep finds the processes");
}

const char* const kOurs = "IsProcessRunning";
const char* const kPeer = "procps_pids_select by pid";

void AddComparisons(velbench::Comparisons& comparisons, const S_Questions& questions)
{
    const auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->MinTime(0.1); };
    const auto dropped = [] { LogClassStream(false); };
    const auto logged = [] { LogClassStream(true); };
    const std::vector<pid_t>& running = questions.m_vRunning;
    const std::vector<pid_t>& ended = questions.m_vEnded;

    std::vector<velbench::Side> byId = {
        {kOurs, [=](benchmark::State& s) { Measure(s, Ours, running, true, dropped); }}};
    std::vector<velbench::Side> endedById = {
        {kOurs, [=](benchmark::State& s) { Measure(s, Ours, ended, false, dropped); }}};
#if defined(VELBENCH_HAVE_LIBPROC2)
    byId.push_back({kPeer, [=](benchmark::State& s) { Measure(s, PeerRunning, running, true); }});
    endedById.push_back({kPeer, [=](benchmark::State& s) { Measure(s, PeerRunning, ended, false); }});
#endif
    comparisons.Add("by id, " + questions.m_sCount + ", dropped", byId, setup);
    comparisons.Add("ended, " + questions.m_sCount + ", dropped", endedById, setup);
    comparisons.Add("walk, " + questions.m_sCount + ", logged",
                    {{kOurs, [=](benchmark::State& s) { Measure(s, Ours, running, true, logged); }},
                     {"lean exe-link scan", [=](benchmark::State& s) { Measure(s, Lean, running, true); }},
                     {"pgrep -x", [=](benchmark::State& s) { Measure(s, Pgrep, running, true); }}},
                    setup);
}

void PrintRatio(const velbench::Comparisons& comparisons, const std::string& comparison, const char* label,
                const char* anchor)
{
    const velbench::Samples& ours = comparisons.Find(comparison, kOurs);
    const velbench::Samples& other = comparisons.Find(comparison, anchor);
    if (other.ns.empty())
        return;
    std::printf("%s: %s %s median, %.3fx the time of %s (best %.3fx)\n", comparison.c_str(), kOurs,
                velbench::Comparisons::Time(ours.Median()).c_str(),
                velbench::Comparisons::Ratio(ours.Median(), other.Median()), label,
                velbench::Comparisons::Ratio(ours.Best(), other.Best()));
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
#if defined(VELBENCH_HAVE_LIBPROC2)
    if (!Peer().Ready())
    {
        std::fprintf(stderr, "libproc2 could not be set up\n");
        return 1;
    }
#else
    std::printf("libproc2-dev was not installed at build time: the procps peer is left out\n");
#endif

    Started started;

    // At the machine's own number of processes, with the processes asked
    // about among them; then with extra processes up to about
    // kManyProcesses. Each is a run of its own, its sides in alternating
    // rounds.
    for (std::size_t i = 0; i < kQuestions; ++i)
        if (started.Add(Spawn({kName, "3600"}, false)) < 0)
        {
            std::fprintf(stderr, "could not start %s\n", kName);
            return 1;
        }
    const S_Questions few = {std::to_string(CountProcesses()) + " processes", started.Pids(), EndedIds()};
    CheckAnswers(few);
    velbench::Comparisons atFew;
    AddComparisons(atFew, few);
    atFew.Register(rounds);
    atFew.Run();
    benchmark::ClearRegisteredBenchmarks();

    for (int count = CountProcesses(); count < kManyProcesses; ++count)
        if (started.Add(Spawn({kName, "3600"}, false)) < 0)
            break;
    const S_Questions many = {std::to_string(CountProcesses()) + " processes", Spread(started.Pids()), EndedIds()};
    CheckAnswers(many);
    velbench::Comparisons atMany;
    AddComparisons(atMany, many);
    atMany.Register(rounds);
    atMany.Run();
    started.EndAll();

    atFew.PrintSummary();
    atMany.PrintSummary();
    std::printf("\nmedians of %d rounds:\n", rounds);
    for (const auto& run : {std::make_pair(&atFew, &few), std::make_pair(&atMany, &many)})
    {
        const std::string& count = run.second->m_sCount;
        PrintRatio(*run.first, "by id, " + count + ", dropped", kPeer, kPeer);
        PrintRatio(*run.first, "ended, " + count + ", dropped", kPeer, kPeer);
        PrintRatio(*run.first, "walk, " + count + ", logged", "the lean scan", "lean exe-link scan");
        PrintRatio(*run.first, "walk, " + count + ", logged", "pgrep -x", "pgrep -x");
    }
    return 0;
}
