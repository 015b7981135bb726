// Builds and destroys a tree of one million SgmlElement nodes, each with its
// markup, attribute and content strings, on the classes' private heaps, and
// the same tree with nodes and strings from the global allocator (glibc
// malloc); then RetrString extractions on a typical start tag. Prints the
// time and peak memory of both trees and the ratios.
#include <velcore/SgmlElement.h>
#include <velcore/SgmlString.h>

#include <VelCtxt/SetOfStrings.h>
#include <win32/win32.h>

#include <Poco/Mutex.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSons = 1000;          // sons of the root
constexpr int kGrandsons = 999;      // sons of each son: 1 + 1000 + 999000 nodes
constexpr long kNodes = 1 + kSons + static_cast<long>(kSons) * kGrandsons;

// The reader's buffer the slices point into.
const char kMarkup[] = "CELL";
const char kAttribute[] = "ID=\"1042\" NAME=\"Check fuel pressure\" TYPE=DIAG POSX=12 POSY=40 COLOR=\"#FF8000\">";
const char kContent[] = "Fuel pressure within limits";

// The anchor: the same strings and nodes, sized and destroyed as the
// library's, from the global allocator.
class MallocString final : public SgmlString
{
public:
    using SgmlString::SgmlString;
    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* p) noexcept { std::free(p); }
};

class MallocElement final : public Element
{
public:
    MallocElement(const char* start, long length) { m_pMarkup = new MallocString(start, length); }
    ~MallocElement() override
    {
        // The library's destruction walk.
        delete m_pAttribut;
        delete m_pContent;
        Element* brother = m_pBrother;
        while (brother)
        {
            Element* next = brother->m_pBrother;
            delete brother->m_pSon;
            brother->m_pSon = nullptr;
            brother->m_pBrother = nullptr;
            delete brother;
            brother = next;
        }
        delete m_pSon;
        delete m_pMarkup;
    }
    void SetAttribut(const char* start, long length)
    {
        delete m_pAttribut;
        m_pAttribut = new MallocString(start, length);
    }
    void SetContent(const char* start, long length)
    {
        delete m_pContent;
        m_pContent = new MallocString(start, length);
    }
    bool IsMarkupEqual(const char*) const override { return false; }
    void Element2Str(SetOfStrings&, int) const override {}
    void Element2StrNode(SetOfStrings&, int) const override {}
    Element* SelectSon(const char*) const override { return nullptr; }

    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* p) noexcept { std::free(p); }
};

static_assert(sizeof(MallocString) == sizeof(SgmlString) && sizeof(MallocElement) == sizeof(SgmlElement),
              "the anchor's objects have the library's sizes");

// A node as a reader makes it: markup, attribute and content slices.
template <class Node>
Node* MakeNode()
{
    Node* node = new Node(kMarkup, sizeof kMarkup - 1);
    node->SetAttribut(kAttribute, sizeof kAttribute - 1);
    node->SetContent(kContent, sizeof kContent - 1);
    return node;
}

// Root, kSons sons, kGrandsons sons each; brothers linked in order.
template <class Node>
Node* BuildTree()
{
    Node* root = MakeNode<Node>();
    Element** sonLink = &root->m_pSon;
    for (int i = 0; i < kSons; ++i)
    {
        Node* son = MakeNode<Node>();
        *sonLink = son;
        sonLink = &son->m_pBrother;
        Element** grandsonLink = &son->m_pSon;
        for (int j = 0; j < kGrandsons; ++j)
        {
            Node* grandson = MakeNode<Node>();
            *grandsonLink = grandson;
            grandsonLink = &grandson->m_pBrother;
        }
    }
    return root;
}

template <class Node>
void BM_BuildAndDestroy(benchmark::State& state)
{
    for (auto _ : state)
    {
        Node* root = BuildTree<Node>();
        benchmark::DoNotOptimize(root);
        delete root;
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
// The same on heaps that a small other tree keeps alive between the trees,
// so the heaps' free lists serve the next tree as glibc's bins do.
void BM_BuildAndDestroyOnKeptHeaps(benchmark::State& state)
{
    SgmlElement* keeper = MakeNode<SgmlElement>();
    for (auto _ : state)
    {
        SgmlElement* root = BuildTree<SgmlElement>();
        benchmark::DoNotOptimize(root);
        delete root;
    }
    delete keeper;
    state.SetItemsProcessed(state.iterations() * kNodes);
}

// The machine may be shared: repetitions of both trees are interleaved at
// random and the summary compares their fastest repetitions.
double Fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}
BENCHMARK_TEMPLATE(BM_BuildAndDestroy, SgmlElement)
    ->Name("BuildAndDestroy/PrivateHeap")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BuildAndDestroyOnKeptHeaps)
    ->Name("BuildAndDestroy/KeptPrivateHeap")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_BuildAndDestroy, MallocElement)
    ->Name("BuildAndDestroy/GlobalAllocator")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest);

void BM_RetrString(benchmark::State& state)
{
    const SgmlString tag(kAttribute, sizeof kAttribute - 1);
    const char* const names[] = {"ID", "NAME", "POSY", "COLOR"};
    std::string value;
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tag.RetrString(names[i++ & 3], value));
        benchmark::DoNotOptimize(value.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RetrString)->Name("RetrString/TypicalStartTag");

// Each allocation and release of a node or string locks its class's
// Poco::Mutex once: the floor the private heaps cannot go under.
void BM_ClassMutex(benchmark::State& state)
{
    Poco::Mutex mutex;
    for (auto _ : state)
    {
        Poco::Mutex::ScopedLock lock(mutex);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassMutex)->Name("ClassMutex/LockAndUnlock");

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// A first tree in a fresh process: both allocators take their memory from
// the system while it is built.
struct ColdRun
{
    double milliseconds;  // build and destroy
    long residentKiB;     // growth of the resident set while the tree stands
    long allocatorKiB;    // what the allocator holds for the tree
};

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Builds, measures and destroys the tree in a child process, so that both
// allocators start from the same untouched state.
template <class Node>
ColdRun FirstTree()
{
    ColdRun result{-1, -1, -1};
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        const long before = ResidentKiB();
        const struct mallinfo2 mallocBefore = mallinfo2();
        const double start = Now();
        Node* root = BuildTree<Node>();
        const double built = Now();
        ColdRun run{0, ResidentKiB() - before, 0};
        if (std::is_same<Node, SgmlElement>::value)
        {
            run.allocatorKiB = static_cast<long>((velwin32::HeapReservedBytes(SgmlElement::GetHeap()) +
                                                  velwin32::HeapReservedBytes(SgmlString::GetHeap())) /
                                                 1024);
        }
        else
        {
            const struct mallinfo2 mallocAfter = mallinfo2();
            run.allocatorKiB = static_cast<long>(
                (mallocAfter.uordblks + mallocAfter.hblkhd - mallocBefore.uordblks - mallocBefore.hblkhd) / 1024);
        }
        const double measured = Now();
        delete root;
        run.milliseconds = (built - start) + (Now() - measured);
        if (write(fds[1], &run, sizeof run) != sizeof run)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &result, sizeof result) != sizeof result)
        result = ColdRun{-1, -1, -1};
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

// Keeps the real time of every run for the summary.
class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "min")
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The fastest repetition of the benchmark named name (its only run
    // when it was not repeated).
    double Time(const std::string& name) const
    {
        double time = 0;
        for (const auto& entry : m_times)
        {
            const std::string& key = entry.first;
            if (key.compare(0, name.size(), name) != 0)
                continue;
            if (key.size() >= 4 && key.compare(key.size() - 4, 4, "_min") == 0)
                return entry.second;
            time = entry.second;
        }
        return time;
    }

private:
    std::map<std::string, double> m_times;
};

// The fastest of kColdRuns first trees of each kind, taken in turn so that
// both see the same machine.
constexpr int kColdRuns = 5;

// Keeps run in best when it is faster, or when best failed.
void KeepFaster(ColdRun& best, const ColdRun& run)
{
    if (best.milliseconds < 0 || (run.milliseconds >= 0 && run.milliseconds < best.milliseconds))
        best = run;
}

void FastestFirstTrees(ColdRun& privateCold, ColdRun& globalCold)
{
    for (int i = 0; i < kColdRuns; ++i)
    {
        KeepFaster(privateCold, FirstTree<SgmlElement>());
        KeepFaster(globalCold, FirstTree<MallocElement>());
    }
}

} // namespace

double Ratio(double a, double b)
{
    return a > 0 && b > 0 ? a / b : 0;
}

int main(int argc, char** argv)
{
    ColdRun privateCold{-1, -1, -1};
    ColdRun globalCold{-1, -1, -1};
    FastestFirstTrees(privateCold, globalCold);

    // Interleaving unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const double privateTime = collector.Time("BuildAndDestroy/PrivateHeap");
    const double keptTime = collector.Time("BuildAndDestroy/KeptPrivateHeap");
    const double globalTime = collector.Time("BuildAndDestroy/GlobalAllocator");
    const double lockNanoseconds = collector.Time("ClassMutex/LockAndUnlock");
    std::printf("\nBuild and destroy a tree of %ld SgmlElement nodes with markup, attribute and content strings\n",
                kNodes);
    std::printf("%-40s %14s %14s %14s %15s\n", "", "repeated (ms)", "first (ms)", "peak RSS (MiB)",
                "allocator (MiB)");
    std::printf("%-40s %14.1f %14.1f %14.1f %15.1f\n", "private heaps", privateTime, privateCold.milliseconds,
                privateCold.residentKiB / 1024.0, privateCold.allocatorKiB / 1024.0);
    std::printf("%-40s %14.1f\n", "private heaps kept by another tree", keptTime);
    std::printf("%-40s %14.1f %14.1f %14.1f %15.1f\n", "global allocator (glibc malloc)", globalTime,
                globalCold.milliseconds, globalCold.residentKiB / 1024.0, globalCold.allocatorKiB / 1024.0);
    std::printf("%-40s %14.2f %14.2f %14.2f %15.2f\n", "ratio private heaps / global allocator",
                Ratio(privateTime, globalTime), Ratio(privateCold.milliseconds, globalCold.milliseconds),
                Ratio(privateCold.residentKiB, globalCold.residentKiB),
                Ratio(privateCold.allocatorKiB, globalCold.allocatorKiB));
    std::printf("%-40s %14.2f\n", "ratio kept private heaps / global", Ratio(keptTime, globalTime));
    std::printf("%-40s %14.1f\n", "class mutexes alone (8 lock pairs a node)", lockNanoseconds * 8 * kNodes / 1e6);
    std::printf("(repeated: fastest of the interleaved repetitions; first: fastest of %d trees, each in a fresh "
                "process)\n",
                kColdRuns);
    benchmark::Shutdown();
    return 0;
}
