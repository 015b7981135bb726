// SPDX-License-Identifier: BSL-1.0
// Builds and destroys a tree of one million SgmlElement nodes, each with its
// markup, attribute and content strings:
// - on the classes' private heaps (ours);
// - with nodes and strings of the same sizes from mimalloc and jemalloc
//   (Debian's builds, through their fastest calls, on huge pages: see
//   PeerAllocators.h), and from glibc malloc, given huge pages as our heaps
//   have them (the program runs itself again with
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 when that is not set);
// - from a bump arena that never frees: the floor of any allocator.
// Repeated trees run in this process, rounds alternating the sides; each
// first tree runs in a fresh child process, the sides again in turn, and
// also gives the peak memory. Repeated trees again in a child process that
// runs a second thread, as a host does, and in one whose second thread has
// used the classes' heaps as well (every call then takes their lock words).
// Then RetrString on a typical start tag.
//
// --instructions=ours|mimalloc|jemalloc|glibc|arena builds one tree of that
// side, then two more in CountedTrees, and exits: run it under callgrind
// with --toggle-collect='*CountedTrees*' for the instructions of two trees
// (GLIBC_TUNABLES set as the program sets it, for it cannot run itself
// again under valgrind).
#include <velcore/SgmlElement.h>
#include <velcore/SgmlString.h>

#include <VelCtxt/SetOfStrings.h>
#include <win32/win32.h>

#include "Interleaved.h"
#include "PeerAllocators.h"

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
const char* const kMimalloc = "mimalloc, huge pages";
const char* const kJemalloc = "jemalloc, huge pages";
const char* const kMalloc = "glibc malloc, huge pages";
const char* const kArena = "bump arena (floor)";
const char* const kKept = "private heaps kept alive";

const char* const kThreaded = "tree, second thread alive";
const char* const kShared = "tree, heaps shared with it";

// glibc's allocator.
struct Malloc
{
    static void* Allocate(std::size_t size) noexcept { return std::malloc(size); }
    static void Release(void* p, std::size_t) noexcept { std::free(p); }
    static long HeldKiB()
    {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
    }
    static bool Available() { return true; }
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
    static void Release(void*, std::size_t) noexcept {}
    static void Reset() { Used() = 0; }
    static long HeldKiB() { return static_cast<long>(Used() / 1024); }
    static bool Available() { return true; }
};

// The library's strings and nodes, sized and destroyed as the library's,
// from another allocator. Sized deletes: jemalloc's fastest free takes
// the size.
template <class Allocator>
class AnchorString final : public SgmlString
{
public:
    using SgmlString::SgmlString;
    static void* operator new(std::size_t size) noexcept { return Allocator::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { Allocator::Release(p, size); }
};

template <class Allocator>
class AnchorElement final : public Element
{
public:
    using String = AnchorString<Allocator>;
    using AllocatorType = Allocator;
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
    static void operator delete(void* p, std::size_t size) noexcept { Allocator::Release(p, size); }
};

using MallocElement = AnchorElement<Malloc>;
using ArenaElement = AnchorElement<Arena>;
using MimallocElement = AnchorElement<velbench::MimallocAllocator>;
using JemallocElement = AnchorElement<velbench::JemallocAllocator>;

static_assert(sizeof(AnchorString<Malloc>) == sizeof(SgmlString) && sizeof(MallocElement) == sizeof(SgmlElement),
              "the anchors' objects have the library's sizes");

// What a side's allocator holds, and whether it is there.
template <class Node>
struct Traits
{
    static long HeldKiB() { return Node::AllocatorType::HeldKiB(); }
    static bool Available() { return Node::AllocatorType::Available(); }
};

template <>
struct Traits<SgmlElement>
{
    static long HeldKiB()
    {
        return static_cast<long>((velwin32::HeapReservedBytes(SgmlElement::GetHeap()) +
                                  velwin32::HeapReservedBytes(SgmlString::GetHeap())) /
                                 1024);
    }
    static bool Available() { return true; }
};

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

// One tree built and destroyed, in ns.
template <class Node>
double TimedTree()
{
    const double start = Now();
    DestroyTree(BuildTree<Node>());
    return Now() - start;
}

// A first tree in a fresh process: the allocator takes its memory from the
// system while the tree is built.
struct FirstRun
{
    double ns;          // build and destroy
    long residentKiB;   // growth of the resident set while the tree stands
    long allocatorKiB;  // what the allocator holds for the tree
};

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
        const long heldBefore = Traits<Node>::HeldKiB();
        const double start = Now();
        Node* root = BuildTree<Node>();
        const double built = Now();
        const long held = Traits<Node>::HeldKiB();
        FirstRun run{0, ResidentKiB() - before, held < 0 || heldBefore < 0 ? -1 : held - heldBefore};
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

// Builds a tree of the side, then trees more in this function alone, for
// callgrind's --toggle-collect.
template <class Node>
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void CountedTrees(int trees)
{
    for (int i = 0; i < trees; ++i)
        DestroyTree(BuildTree<Node>());
}

// What each part of the benchmark runs of one side.
struct Side
{
    const char* label;
    const char* name; // for --instructions
    void (*check)(const char* label);
    FirstRun (*first)();
    void (*repeated)(benchmark::State& state);
    double (*timed)();
    void (*counted)(int trees);
};

template <class Node>
Side MakeSide(const char* label, const char* name)
{
    return Side{label, name, CheckTree<Node>, FirstTree<Node>, BuildAndDestroy<Node>, TimedTree<Node>,
                CountedTrees<Node>};
}

// The sides there are in this run, ours first.
std::vector<Side> Sides()
{
    std::vector<Side> sides{MakeSide<SgmlElement>(kOurs, "ours")};
    if (Traits<MimallocElement>::Available())
        sides.push_back(MakeSide<MimallocElement>(kMimalloc, "mimalloc"));
    if (Traits<JemallocElement>::Available())
        sides.push_back(MakeSide<JemallocElement>(kJemalloc, "jemalloc"));
    sides.push_back(MakeSide<MallocElement>(kMalloc, "glibc"));
    sides.push_back(MakeSide<ArenaElement>(kArena, "arena"));
    return sides;
}

std::vector<std::string> LabelsOf(const std::vector<Side>& sides)
{
    std::vector<std::string> labels;
    for (const Side& side : sides)
        labels.push_back(side.label);
    return labels;
}

// Rounds of first trees, the sides in turn; the resident and allocator
// figures of each side by label.
void FirstTrees(velbench::Comparisons& comparisons, const std::vector<Side>& sides, int rounds,
                std::vector<std::vector<long>>& resident, std::vector<std::vector<long>>& allocator)
{
    comparisons.Declare("first tree", LabelsOf(sides));
    resident.assign(sides.size(), {});
    allocator.assign(sides.size(), {});
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < sides.size(); ++i)
        {
            const FirstRun run = sides[i].first();
            velbench::CheckSame(run.ns > 0, std::string(sides[i].label) + ": first tree in a child process");
            comparisons.Record("first tree", sides[i].label, run.ns);
            resident[i].push_back(run.residentKiB);
            allocator[i].push_back(run.allocatorKiB);
        }
}

// Repeated trees in a child process that runs a second thread, as a host
// does: glibc's malloc then locks its arena. The thread only waits; the
// classes' heaps are then biased to the thread that builds the trees. With
// shared, the second thread first makes and destroys a node of its own, so
// that the heaps are shared and every call takes the classes' lock words.
// The sides (all but the floor) take turns in the child.
void TreesBesideAThread(velbench::Comparisons& comparisons, std::vector<Side> sides, int rounds, const char* name,
                        bool shared)
{
    sides.erase(std::remove_if(sides.begin(), sides.end(),
                               [](const Side& side) { return std::strcmp(side.label, kArena) == 0; }),
                sides.end());
    comparisons.Declare(name, LabelsOf(sides));
    int fds[2];
    velbench::CheckSame(pipe(fds) == 0, "pipe for the threaded trees");
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        std::promise<void> end;
        std::promise<void> ready;
        std::thread waiter([&end, &ready, shared] {
            if (shared)
                delete MakeNode<SgmlElement>();
            ready.set_value();
            end.get_future().wait();
        });
        ready.get_future().wait();
        const bool threaded = __libc_single_threaded == 0;
        bool written = write(fds[1], &threaded, sizeof threaded) == sizeof threaded;
        std::vector<double> times(sides.size());
        for (int round = 0; round < rounds && written; ++round)
        {
            for (std::size_t i = 0; i < sides.size(); ++i)
                times[i] = sides[i].timed();
            // Here glibc keeps the tree's chunks unmerged until a request
            // of 1 KiB or more; untimed, so that our next heap's creation
            // does not merge them.
            void* large = std::malloc(4096);
            benchmark::DoNotOptimize(large);
            std::free(large);
            const std::size_t bytes = times.size() * sizeof(double);
            written = write(fds[1], times.data(), bytes) == static_cast<ssize_t>(bytes);
        }
        end.set_value();
        waiter.join();
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    bool threaded = false;
    velbench::CheckSame(child > 0 && read(fds[0], &threaded, sizeof threaded) == sizeof threaded && threaded,
                        "the child runs a second thread");
    std::vector<double> times(sides.size());
    const std::size_t bytes = times.size() * sizeof(double);
    for (int round = 0; round < rounds && read(fds[0], times.data(), bytes) == static_cast<ssize_t>(bytes); ++round)
        for (std::size_t i = 0; i < sides.size(); ++i)
            comparisons.Record(name, sides[i].label, times[i]);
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
// huge pages for malloc, and the room the peers need, unless they are
// already asked for.
void RunWithTunables(char** argv)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::string value = tunables ? tunables : "";
    bool added = false;
    std::vector<std::string> wanted{"glibc.malloc.hugetlb=1"};
    if (!velbench::PeerTunables().empty())
        wanted.push_back(velbench::PeerTunables());
    for (const std::string& entry : wanted)
    {
        const std::string key = entry.substr(0, entry.find('=') + 1);
        if (value.find(key) != std::string::npos)
            continue;
        value += (value.empty() ? "" : ":") + entry;
        added = true;
    }
    if (!added)
        return;
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("execv /proc/self/exe"); // goes on without them
}

std::string TransparentHugePages()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    return line.empty() ? "unknown" : line;
}

// --instructions=NAME: the side to count, or empty.
std::string TakeInstructions(int& argc, char** argv)
{
    std::string side;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--instructions=", 15) == 0)
            side = argv[i] + 15;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return side;
}

int CountInstructions(const std::vector<Side>& sides, const std::string& name)
{
    for (const Side& side : sides)
        if (name == side.name)
        {
            side.timed(); // the allocator's first tree: its memory comes from the system
            side.counted(2);
            std::printf("%s: CountedTrees built and destroyed 2 trees of %ld nodes after a first one\n", side.label,
                        kNodes);
            return 0;
        }
    std::fprintf(stderr, "--instructions: no side %s here\n", name.c_str());
    return 2;
}

// The figures of one side in the table.
// A median in ns a node, or "-" where the side did not run.
std::string PerNode(const velbench::Comparisons& comparisons, const char* name, const char* label)
{
    const double ns = comparisons.Find(name, label).Median() / kNodes;
    char text[16] = "-";
    if (ns > 0)
        std::snprintf(text, sizeof text, "%.1f", ns);
    return text;
}

void PrintRow(const velbench::Comparisons& comparisons, const char* label, long resident, long allocator)
{
    char allocatorText[16] = "-";
    if (allocator >= 0)
        std::snprintf(allocatorText, sizeof allocatorText, "%.1f", allocator / 1024.0);
    std::printf("%-26s %10s %10s %10s %10s %16.1f %16s\n", label, PerNode(comparisons, "repeated tree", label).c_str(),
                PerNode(comparisons, "first tree", label).c_str(), PerNode(comparisons, kThreaded, label).c_str(),
                PerNode(comparisons, kShared, label).c_str(), resident / 1024.0, allocatorText);
}

// Ours over a side, each figure of the table.
void PrintRatios(const velbench::Comparisons& comparisons, const char* label, long oursResident, long resident,
                 long oursAllocator, long allocator)
{
    const std::string name = std::string("ours / ") + label;
    std::printf("%-26.26s %10.2f %10.2f %10.2f %10.2f %16.2f %16.2f\n", name.c_str(),
                velbench::Comparisons::Ratio(comparisons.Find("repeated tree", kOurs).Median(),
                                             comparisons.Find("repeated tree", label).Median()),
                velbench::Comparisons::Ratio(comparisons.Find("first tree", kOurs).Median(),
                                             comparisons.Find("first tree", label).Median()),
                velbench::Comparisons::Ratio(comparisons.Find(kThreaded, kOurs).Median(),
                                             comparisons.Find(kThreaded, label).Median()),
                velbench::Comparisons::Ratio(comparisons.Find(kShared, kOurs).Median(),
                                             comparisons.Find(kShared, label).Median()),
                velbench::Comparisons::Ratio(oursResident, resident),
                velbench::Comparisons::Ratio(oursAllocator, allocator));
}

} // namespace

int main(int argc, char** argv)
{
    RunWithTunables(argv);
    velbench::SetPeerEnvironment();
    const std::vector<std::string> leftOut = velbench::LoadPeers();
    for (const std::string& line : leftOut)
        std::printf("%s\n", line.c_str());
    const std::string instructions = TakeInstructions(argc, argv);
    const int rounds = velbench::TakeRounds(argc, argv);
    const std::vector<Side> sides = Sides();
    if (!instructions.empty())
        return CountInstructions(sides, instructions);

    for (const Side& side : sides)
        side.check(side.label);

    velbench::Comparisons comparisons;
    std::vector<std::vector<long>> resident, allocator;
    FirstTrees(comparisons, sides, rounds, resident, allocator);
    TreesBesideAThread(comparisons, sides, rounds, kThreaded, false);
    TreesBesideAThread(comparisons, sides, rounds, kShared, true);

    std::vector<velbench::Side> repeated;
    for (const Side& side : sides)
        repeated.push_back({side.label, side.repeated});
    repeated.push_back({kKept, BuildAndDestroyOnKeptHeaps});
    const auto tree = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(2); };
    comparisons.Add("repeated tree", repeated, tree);
    const auto quick = [](benchmark::internal::Benchmark* b) { b->MinTime(0.05); };
    comparisons.Add("RetrString, typical start tag", {{"ours", RetrString}}, quick);
    comparisons.Register(rounds);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    comparisons.Run();
    comparisons.PrintSummary({"first tree", kThreaded, kShared});

    std::printf("\nTree of %ld SgmlElement nodes with markup, attribute and content strings, ns a node (median):\n",
                kNodes);
    std::printf("%-26s %10s %10s %10s %10s %16s %16s\n", "", "repeated", "first", "threaded", "shared",
                "peak RSS (MiB)", "allocator (MiB)");
    for (std::size_t i = 0; i < sides.size(); ++i)
        PrintRow(comparisons, sides[i].label, MedianOf(resident[i]), MedianOf(allocator[i]));
    for (std::size_t i = 1; i + 1 < sides.size(); ++i) // not over the floor
        PrintRatios(comparisons, sides[i].label, MedianOf(resident[0]), MedianOf(resident[i]),
                    MedianOf(allocator[0]), MedianOf(allocator[i]));
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const char* largePages = std::getenv("MIMALLOC_LARGE_OS_PAGES");
    const char* mallocConf = std::getenv("MALLOC_CONF");
    std::printf("GLIBC_TUNABLES=%s MIMALLOC_LARGE_OS_PAGES=%s MALLOC_CONF=%s; transparent huge pages: %s\n",
                tunables ? tunables : "", largePages ? largePages : "", mallocConf ? mallocConf : "",
                TransparentHugePages().c_str());
    benchmark::Shutdown();
    return 0;
}
