#include "ElementFamilies.h"

#include <VelCtxt/SetOfStrings.h>
#include <win32/win32.h>

#include <gtest/gtest.h>

#include <atomic>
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
                    if (lines.GetCount() < 51 || !tree->SelectSon(("T" + std::to_string(t) + "_49").c_str()))
                        ++wrong;
                    delete tree;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(SgmlElement::GetLiveCount(), 0);
    EXPECT_EQ(SgmlString::GetLiveCount(), 0);
    EXPECT_EQ(XMLElement::GetLiveCount(), 0);
    EXPECT_EQ(XMLElementString::GetLiveCount(), 0);
    EXPECT_EQ(SgmlElement::GetHeap(), nullptr);
    EXPECT_EQ(XMLElementString::GetHeap(), nullptr);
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
                    auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 40 + t * 8));
                    if (!block || block[0] != 0)
                        ++wrong;
                    else
                        std::memset(block, t + 1, 40 + t * 8);
                    blocks.push_back(block);
                }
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

} // namespace
