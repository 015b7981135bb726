// SPDX-License-Identifier: BSL-1.0
#include "ElementFamilies.h"

#include "support/CapturingChannel.h"

#include <VelCtxt/SetOfStrings.h>
#include <win32/win32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <new>
#include <mutex>
#include <type_traits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using velcore_test::AddSon;

// Each thread builds, checks and destroys its own trees of both families,
// so the four private heaps are created, shared and destroyed under load.
TEST(ElementThreads, TreesOnManyThreadsShareThePrivateHeaps)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &wrong] {
            // Each thread needs its own builders, because the SGML one appends every text to an
            // unguarded deque. The buffer also outlives the trees, which are deleted before the
            // round ends.
            velcore_test::SgmlFamily sgml;
            velcore_test::XmlFamily xml;
            for (int round = 0; round < kRounds; ++round)
            {
                Element* trees[2] = {sgml.Node("ROOT"), xml.Node("ROOT")};
                for (int i = 0; i < 50; ++i)
                {
                    const std::string name = "T" + std::to_string(t) + "_" + std::to_string(i);
                    Element* son = AddSon(trees[0], sgml.Node(name));
                    sgml.SetAttribute(son, "n=" + std::to_string(i));
                    AddSon(son, sgml.Node("LEAF"));
                    son = AddSon(trees[1], xml.Node(name));
                    xml.SetContent(son, std::to_string(i));
                }
                for (Element* tree : trees)
                {
                    SetOfStrings lines;
                    tree->Element2Str(lines, 0);
                    // The SGML tree lists 101 lines (root, 50 sons, 50 leaves) and the XML tree
                    // 51, so 51 is the bound that fits both. The son looked up is the last one
                    // linked, so the search must pass the 49 before it.
                    if (lines.GetCount() < 51 || !tree->SelectSon(("T" + std::to_string(t) + "_49").c_str()))
                        ++wrong;
                    delete tree;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // The counts and heaps belong to the classes, not to a thread, so zero can be expected only
    // once every thread is joined.
    velcore_test::ExpectNoElementLeft();
}

TEST(ElementThreads, OneSerialisedHeapKeepsEveryThreadsBlocksApart)
{
    HANDLE heap = HeapCreate(0, 0x10000, 0);
    ASSERT_NE(heap, nullptr);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, heap, &wrong] {
            std::vector<unsigned char*> blocks;
            for (int round = 0; round < 20; ++round)
            {
                for (int i = 0; i < 500; ++i)
                {
                    // Thread t asks for 40 + 8t bytes, so the four threads use 40, 48, 56 and 64.
                    // The fill byte t + 1 is never zero, so a reused block that was not cleared
                    // shows in its first byte.
                    auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 40 + t * 8));
                    if (!block || block[0] != 0)
                        ++wrong;
                    else
                        std::memset(block, t + 1, 40 + t * 8);
                    blocks.push_back(block);
                }
                // The mark is read before the free, since the block is the heap's again
                // afterwards. A null block was counted when it was requested and is skipped here.
                for (unsigned char* block : blocks)
                    if (block && (block[0] != t + 1 || !HeapFree(heap, 0, block)))
                        ++wrong;
                blocks.clear();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(HeapDestroy(heap));
}

// While another thread runs, a tree's releases go back in groups. Strings
// that no heap gave (a builder's mistake) among them are reported, one
// message each, and every other block of their groups still goes back.
TEST(ElementThreads, StrayStringsInATreeReleasedInGroupsAreReportedAndTheRestGoBack)
{
    auto log = velcore_test::CapturingChannel::Install();
    std::promise<void> end;
    // Keeps a second thread alive for the whole of the tree's release. The promise must be set
    // before the join, or the join would wait forever.
    std::thread waiter([&end] { end.get_future().wait(); });

    velcore_test::SgmlFamily sgml;
    Element* root = sgml.Node("ROOT");
    constexpr int kSons = 600;
    const int strayAt[] = {0, 300, kSons - 1};
    alignas(SgmlString) unsigned char strays[3][sizeof(SgmlString)];
    static const char kText[] = "not from the heap";
    for (int i = 0, stray = 0; i < kSons; ++i)
    {
        Element* son = AddSon(root, sgml.Node("S" + std::to_string(i)));
        sgml.SetAttribute(son, "n=" + std::to_string(i));
        // The global placement new bypasses the class's operator new, so no heap knows this stack
        // address. The tree's release still runs the string's destructor; only giving back its
        // memory fails.
        if (stray < 3 && i == strayAt[stray])
            son->m_pContent = ::new (strays[stray++]) SgmlString(kText, sizeof kText - 1);
    }
    // 1201 strings: the root's markup, 600 markups of sons and 600 attributes. The three strays
    // are not in the count.
    ASSERT_EQ(SgmlString::GetLiveCount(), 1 + 2 * kSons);
    log->Clear();
    delete root;
    end.set_value();
    waiter.join();

    EXPECT_EQ(log->Count("ELEMENT NEW ERROR: SgmlString HeapFree failed !!!!\n"), 3u);
    EXPECT_EQ(log->TextsFrom("").size(), 3u);
    // A failed release must not lower the count, or the three strays would leave it at -3.
    EXPECT_EQ(SgmlString::GetLiveCount(), 0);
    EXPECT_EQ(SgmlElement::GetLiveCount(), 0);
    EXPECT_EQ(SgmlString::GetHeap(), nullptr);
    EXPECT_EQ(SgmlElement::GetHeap(), nullptr);
}

// Lets a number of threads wait for each other.
class Barrier
{
public:
    explicit Barrier(int count) : m_iLeft(count) {}
    void ArriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The last thread to arrive wakes the others. The predicate keeps a spurious wakeup from
        // letting a thread through early. The count is not reset, so a barrier serves one meeting
        // only.
        if (--m_iLeft == 0)
            m_released.notify_all();
        else
            m_released.wait(lock, [this] { return m_iLeft == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_iLeft;
};

// Copies of one tree are made on several threads at once; then the source
// dies on one of them while the others list their copies, half of them
// changing their own attribute and content first (SGML's setters), and
// destroy them. Every node and string is destroyed once.
template <class Family>
void CopiesChangeAndDieOnTheirOwnThreads()
{
    using ElementType = typename Family::ElementType;
    using StringType = typename Family::StringType;
    constexpr bool kSetters = std::is_same<ElementType, SgmlElement>::value;
    constexpr int kThreads = 8;
    Family family;
    for (int round = 0; round < 20; ++round)
    {
        Element* x = family.Node("X");
        family.SetAttribute(x, "a=1");
        family.SetContent(x, "text");
        for (int i = 0; i < 20; ++i)
            AddSon(AddSon(x, family.Node("S")), family.Node("SS"));
        x->m_pBrother = family.Node("B");
        std::atomic<int> wrong{0};
        Barrier copied(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                Family own; // each thread's own text buffer
                // Eight threads read x at once here, which holds only as long as none of them
                // changes it.
                auto* copy = new ElementType(static_cast<ElementType&>(*x));
                // Thread 0 may delete x only when every copy is finished; without this wait a
                // slower thread would copy from a destroyed tree.
                copied.ArriveAndWait();
                if (t == 0)
                    delete x;
                if (kSetters && t % 2 == 1)
                {
                    own.ChangeAttributeOfCopy(copy, "b=" + std::to_string(t));
                    own.ChangeContentOfCopy(copy, "mine");
                }
                SetOfStrings lines;
                copy->Element2Str(lines, 0);
                // X, 20 pairs of S and SS, and the brother B make 1 + 40 + 1 = 42 lines, so a copy
                // takes the brothers along. Changed strings alter the text of a line, not the
                // number of lines.
                if (lines.GetCount() != 42)
                    ++wrong;
                delete copy;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(ElementType::GetLiveCount(), 0);
        EXPECT_EQ(StringType::GetLiveCount(), 0);
    }
}

TEST(ElementThreads, CopiesOfOneTreeChangeAndDieOnTheirOwnThreads)
{
    // With SGML the threads 1, 3, 5 and 7 change their copies; with XML kSetters is false and the
    // copies are only listed and destroyed.
    CopiesChangeAndDieOnTheirOwnThreads<velcore_test::SgmlFamily>();
    CopiesChangeAndDieOnTheirOwnThreads<velcore_test::XmlFamily>();
}

} // namespace
