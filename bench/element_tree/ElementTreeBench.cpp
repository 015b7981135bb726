// Builds and destroys a tree of one million SgmlElement nodes, each with its
// markup, attribute and content strings:
// - on the classes' private heaps (ours);
// - with nodes and strings of the same sizes from glibc malloc, given huge
//   pages as our heaps have them (the program runs itself again with
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 when that is not set);
// - from a bump arena that never frees: the floor of any allocator.
// Repeated trees run in this process, rounds alternating the sides; each
// first tree runs in a fresh child process, the sides again in turn, and
// also gives the peak memory. Repeated trees again in a child process that
// runs a second thread, as a host does (the process then locks what it
// need not lock while it has one thread). Then RetrString on a typical start tag and
// the cost of one lock and unlock of a class mutex.
#include <velcore/SgmlElement.h>
#include <velcore/SgmlString.h>

#include <VelCtxt/SetOfStrings.h>
#include <win32/win32.h>

#include <Poco/Mutex.h>

#include "Interleaved.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/single_threaded.h>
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

const char* const kOurs = "private heaps";
const char* const kMalloc = "malloc, huge pages";
const char* const kArena = "bump arena (floor)";
const char* const kKept = "private heaps kept alive";

// The anchors' allocators.
struct Malloc
{
    static void* Allocate(std::size_t size) noexcept { return std::malloc(size); }
    static void Release(void* p) noexcept { std::free(p); }
};

// Hands out memory in order and never takes it back; Reset starts again
// at the beginning once a tree is gone. Huge pages, as the others have.
struct Arena
{
    static constexpr std::size_t kSize = std::size_t(1) << 30;
    static char*& Base()
    {
        static char* base = [] {
            void* p = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED)
                std::abort();
            madvise(p, kSize, MADV_HUGEPAGE);
            return static_cast<char*>(p);
        }();
        return base;
    }
    static std::size_t& Used()
    {
        static std::size_t used = 0;
        return used;
    }
    static void* Allocate(std::size_t size) noexcept
    {
        const std::size_t at = Used();
        Used() += (size + 15) & ~std::size_t(15);
        return Base() + at;
    }
    static void Release(void*) noexcept {}
    static void Reset() { Used() = 0; }
};

// The library's strings and nodes, sized and destroyed as the library's,
// from another allocator.
template <class Allocator>
class AnchorString final : public SgmlString
{
public:
    using SgmlString::SgmlString;
    static void* operator new(std::size_t size) noexcept { return Allocator::Allocate(size); }
    static void operator delete(void* p) noexcept { Allocator::Release(p); }
};

template <class Allocator>
class AnchorElement final : public Element
{
public:
    using String = AnchorString<Allocator>;
    AnchorElement(const char* start, long length) { m_pMarkup = new String(start, length); }
    ~AnchorElement() override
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
        m_pAttribut = new String(start, length);
    }
    void SetContent(const char* start, long length)
    {
        delete m_pContent;
        m_pContent = new String(start, length);
    }
    bool IsMarkupEqual(const char*) const override { return false; }
    void Element2Str(SetOfStrings&, int) const override {}
    void Element2StrNode(SetOfStrings&, int) const override {}
    Element* SelectSon(const char*) const override { return nullptr; }

    static void* operator new(std::size_t size) noexcept { return Allocator::Allocate(size); }
    static void operator delete(void* p) noexcept { Allocator::Release(p); }
};

using MallocElement = AnchorElement<Malloc>;
using ArenaElement = AnchorElement<Arena>;

static_assert(sizeof(AnchorString<Malloc>) == sizeof(SgmlString) && sizeof(MallocElement) == sizeof(SgmlElement),
              "the anchors' objects have the library's sizes");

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
void DestroyTree(Node* root)
{
    delete root;
    if (std::is_same<Node, ArenaElement>::value)
        Arena::Reset();
}

// Same slices as the reader's buffer gives them.
bool SameSlice(const ElementString* string, const char* text)
{
    const SgmlString* slice = dynamic_cast<const SgmlString*>(string);
    return slice && slice->GetStart() == text && slice->GetLength() == static_cast<long>(std::strlen(text));
}

// Every node of the tree has its three slices and the tree its shape.
long CheckedNodes(const Element* node)
{
    long count = 0;
    for (; node; node = node->m_pBrother)
    {
        if (!SameSlice(node->m_pMarkup, kMarkup) || !SameSlice(node->m_pAttribut, kAttribute) ||
            !SameSlice(node->m_pContent, kContent))
            return -1;
        const long sons = CheckedNodes(node->m_pSon);
        if (sons < 0)
            return -1;
        count += 1 + sons;
    }
    return count;
}

// Builds a tree in a child process, so that the memory it leaves behind
// cannot serve the measured trees, and checks that it is whole.
template <class Node>
void CheckTree(const char* label)
{
    const pid_t child = fork();
    if (child == 0)
    {
        Node* root = BuildTree<Node>();
        const bool whole = CheckedNodes(root) == kNodes;
        DestroyTree(root);
        _exit(whole ? 0 : 1);
    }
    int status = 1;
    velbench::CheckSame(child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                            WEXITSTATUS(status) == 0,
                        std::string(label) + ": the tree is whole");
}

template <class Node>
void BuildAndDestroy(benchmark::State& state)
{
    for (auto _ : state)
    {
        Node* root = BuildTree<Node>();
        benchmark::DoNotOptimize(root);
        DestroyTree(root);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

// The same on heaps that a small other tree keeps alive between the trees,
// so the heaps are not destroyed and created again each time.
void BuildAndDestroyOnKeptHeaps(benchmark::State& state)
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

void RetrString(benchmark::State& state)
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
}

// While another thread runs, each allocation of a node or string locks its
// class's Poco::Mutex once, four times a node.
void ClassMutex(benchmark::State& state)
{
    Poco::Mutex mutex;
    for (auto _ : state)
    {
        Poco::Mutex::ScopedLock lock(mutex);
        benchmark::ClobberMemory();
    }
}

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

double Now()
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A first tree in a fresh process: the allocator takes its memory from the
// system while the tree is built.
struct FirstRun
{
    double ns;          // build and destroy
    long residentKiB;   // growth of the resident set while the tree stands
    long allocatorKiB;  // what the allocator holds for the tree
};

template <class Node>
long AllocatorKiB(const struct mallinfo2& before)
{
    if (std::is_same<Node, SgmlElement>::value)
        return static_cast<long>(
            (velwin32::HeapReservedBytes(SgmlElement::GetHeap()) + velwin32::HeapReservedBytes(SgmlString::GetHeap())) /
            1024);
    if (std::is_same<Node, ArenaElement>::value)
        return static_cast<long>(Arena::Used() / 1024);
    const struct mallinfo2 after = mallinfo2();
    return static_cast<long>((after.uordblks + after.hblkhd - before.uordblks - before.hblkhd) / 1024);
}

// Builds, measures and destroys the tree in a child process, so that every
// side starts from the same untouched state.
template <class Node>
FirstRun FirstTree()
{
    FirstRun result{-1, -1, -1};
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        if (std::is_same<Node, ArenaElement>::value)
            Arena::Base(); // the mapping, not its pages
        const long before = ResidentKiB();
        const struct mallinfo2 mallocBefore = mallinfo2();
        const double start = Now();
        Node* root = BuildTree<Node>();
        const double built = Now();
        FirstRun run{0, ResidentKiB() - before, AllocatorKiB<Node>(mallocBefore)};
        const double measured = Now();
        DestroyTree(root);
        run.ns = (built - start) + (Now() - measured);
        if (write(fds[1], &run, sizeof run) != sizeof run)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    if (child < 0 || read(fds[0], &result, sizeof result) != sizeof result)
        result = FirstRun{-1, -1, -1};
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return result;
}

// Rounds of first trees, the sides in turn.
void FirstTrees(velbench::Comparisons& comparisons, int rounds, std::vector<long> (&resident)[3],
                std::vector<long> (&allocator)[3])
{
    const char* const labels[] = {kOurs, kMalloc, kArena};
    comparisons.Declare("first tree", {labels[0], labels[1], labels[2]});
    for (int round = 0; round < rounds; ++round)
    {
        const FirstRun runs[] = {FirstTree<SgmlElement>(), FirstTree<MallocElement>(), FirstTree<ArenaElement>()};
        for (int side = 0; side < 3; ++side)
        {
            velbench::CheckSame(runs[side].ns > 0, std::string(labels[side]) + ": first tree in a child process");
            comparisons.Record("first tree", labels[side], runs[side].ns);
            resident[side].push_back(runs[side].residentKiB);
            allocator[side].push_back(runs[side].allocatorKiB);
        }
    }
}

// Repeated trees in a child process that runs a second thread, as a host
// does: glibc's malloc then locks its arena and the classes their mutexes.
// The thread only waits; the sides take turns in the child.
void TreesBesideAThread(velbench::Comparisons& comparisons, int rounds)
{
    const char* const name = "tree, second thread alive";
    const char* const labels[] = {kOurs, kMalloc};
    comparisons.Declare(name, {labels[0], labels[1]});
    int fds[2];
    velbench::CheckSame(pipe(fds) == 0, "pipe for the threaded trees");
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        std::promise<void> end;
        std::thread waiter([&end] { end.get_future().wait(); });
        const bool threaded = __libc_single_threaded == 0;
        bool written = write(fds[1], &threaded, sizeof threaded) == sizeof threaded;
        for (int round = 0; round < rounds && written; ++round)
        {
            double start = Now();
            DestroyTree(BuildTree<SgmlElement>());
            const double ours = Now() - start;
            start = Now();
            DestroyTree(BuildTree<MallocElement>());
            const double times[] = {ours, Now() - start};
            // Here glibc keeps the tree's chunks unmerged until a request
            // of 1 KiB or more; untimed, so that our next heap's creation
            // does not merge them.
            void* large = std::malloc(4096);
            benchmark::DoNotOptimize(large);
            std::free(large);
            written = write(fds[1], times, sizeof times) == sizeof times;
        }
        end.set_value();
        waiter.join();
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    bool threaded = false;
    velbench::CheckSame(child > 0 && read(fds[0], &threaded, sizeof threaded) == sizeof threaded && threaded,
                        "the child runs a second thread");
    double times[2];
    for (int round = 0; round < rounds && read(fds[0], times, sizeof times) == sizeof times; ++round)
        for (int side = 0; side < 2; ++side)
            comparisons.Record(name, labels[side], times[side]);
    close(fds[0]);
    int status = 1;
    velbench::CheckSame(waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                        "the threaded trees ran");
}

long MedianOf(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// glibc reads its tunables at start: the program runs itself again with
// huge pages for malloc unless they are already asked for.
void RunWithMallocHugePages(char** argv)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb="))
        return;
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += "glibc.malloc.hugetlb=1";
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("execv /proc/self/exe"); // goes on without huge pages for malloc
}

std::string TransparentHugePages()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    return line.empty() ? "unknown" : line;
}

} // namespace

int main(int argc, char** argv)
{
    RunWithMallocHugePages(argv);
    const int rounds = velbench::TakeRounds(argc, argv);

    CheckTree<SgmlElement>(kOurs);
    CheckTree<MallocElement>(kMalloc);
    CheckTree<ArenaElement>(kArena);

    velbench::Comparisons comparisons;
    std::vector<long> resident[3], allocator[3];
    FirstTrees(comparisons, rounds, resident, allocator);
    TreesBesideAThread(comparisons, rounds);

    const auto tree = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(2); };
    comparisons.Add("repeated tree",
                    {{kOurs, BuildAndDestroy<SgmlElement>},
                     {kMalloc, BuildAndDestroy<MallocElement>},
                     {kArena, BuildAndDestroy<ArenaElement>},
                     {kKept, BuildAndDestroyOnKeptHeaps}},
                    tree);
    const auto quick = [](benchmark::internal::Benchmark* b) { b->MinTime(0.05); };
    comparisons.Add("RetrString, typical start tag", {{"ours", RetrString}}, quick);
    comparisons.Add("class mutex, lock and unlock", {{"Poco::Mutex", ClassMutex}}, quick);
    comparisons.Register(rounds);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    comparisons.Run();
    comparisons.PrintSummary({"first tree", "tree, second thread alive"});

    std::printf("\nTree of %ld SgmlElement nodes with markup, attribute and content strings, ns a node (median):\n",
                kNodes);
    const char* const threaded = "tree, second thread alive";
    std::printf("%-26s %10s %10s %10s %16s %16s\n", "", "repeated", "first", "threaded", "peak RSS (MiB)",
                "allocator (MiB)");
    const char* const labels[] = {kOurs, kMalloc, kArena};
    for (int side = 0; side < 3; ++side)
    {
        const double threadedNs = comparisons.Find(threaded, labels[side]).Median() / kNodes;
        char threadedText[16] = "-"; // the floor runs in this process only
        if (threadedNs > 0)
            std::snprintf(threadedText, sizeof threadedText, "%.1f", threadedNs);
        std::printf("%-26s %10.1f %10.1f %10s %16.1f %16.1f\n", labels[side],
                    comparisons.Find("repeated tree", labels[side]).Median() / kNodes,
                    comparisons.Find("first tree", labels[side]).Median() / kNodes, threadedText,
                    MedianOf(resident[side]) / 1024.0, MedianOf(allocator[side]) / 1024.0);
    }
    std::printf("%-26s %10.2f %10.2f %10.2f %16.2f %16.2f\n", "ours / malloc",
                velbench::Comparisons::Ratio(comparisons.Find("repeated tree", kOurs).Median(),
                                             comparisons.Find("repeated tree", kMalloc).Median()),
                velbench::Comparisons::Ratio(comparisons.Find("first tree", kOurs).Median(),
                                             comparisons.Find("first tree", kMalloc).Median()),
                velbench::Comparisons::Ratio(comparisons.Find(threaded, kOurs).Median(),
                                             comparisons.Find(threaded, kMalloc).Median()),
                velbench::Comparisons::Ratio(MedianOf(resident[0]), MedianOf(resident[1])),
                velbench::Comparisons::Ratio(MedianOf(allocator[0]), MedianOf(allocator[1])));
    std::printf("class mutex: %.1f ns a lock pair; a node takes four (its allocations; releases go in groups)\n"
                "while another thread runs, none while the process has one thread\n",
                comparisons.Find("class mutex, lock and unlock", "Poco::Mutex").Median());
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("GLIBC_TUNABLES=%s; transparent huge pages: %s\n", tunables ? tunables : "",
                TransparentHugePages().c_str());
    benchmark::Shutdown();
    return 0;
}
