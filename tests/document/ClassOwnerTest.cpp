// SPDX-License-Identifier: BSL-1.0
// The only test of its executable: the classes' heaps must not have been
// used by two threads before it.
#include "ElementFamilies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using velcore_test::AddSon;

// Builds and destroys trees of both families, writing each node's own
// text into its strings and checking it back: a block handed to two
// threads at once shows as a wrong text. The number of wrong trees.
int ChurnTrees(const std::string& prefix, int rounds)
{
    velcore_test::SgmlFamily sgml;
    velcore_test::XmlFamily xml;
    int wrong = 0;
    for (int round = 0; round < rounds; ++round)
    {
        Element* trees[2] = {sgml.Node("ROOT"), xml.Node("ROOT")};
        std::vector<std::string> names;
        for (int i = 0; i < 50; ++i)
        {
            names.push_back(prefix + std::to_string(round) + "_" + std::to_string(i));
            sgml.SetAttribute(AddSon(trees[0], sgml.Node(names.back())), "n=" + names.back());
            xml.SetContent(AddSon(trees[1], xml.Node(names.back())), names.back());
        }
        for (Element* tree : trees)
        {
            int i = 0;
            for (Element* son = tree->m_pSon; son; son = son->m_pBrother, ++i)
                if (i >= 50 || !son->IsMarkupEqual(names[i].c_str()))
                    ++wrong;
            delete tree;
        }
    }
    return wrong;
}

// While another thread runs, the first thread to use a class's heap owns
// it and takes no lock; a second thread that comes while the owner is busy
// makes everyone take the class's lock word from then on. Both go on at
// once, and every block goes to one of them only.
TEST(ClassOwner, AnOwnerBusyWhenASecondThreadComesKeepsEveryBlockApart)
{
    std::promise<void> end;
    std::thread idle([&end] { end.get_future().wait(); });

    std::atomic<bool> secondStarted{false};
    std::atomic<int> wrongOfSecond{-1};
    std::thread second;
    int wrongOfOwner = 0;
    for (int burst = 0; burst < 40; ++burst)
    {
        if (burst == 10)
            second = std::thread([&] {
                secondStarted = true;
                wrongOfSecond = ChurnTrees("B", 60);
            });
        wrongOfOwner += ChurnTrees("A", 3);
    }
    second.join();
    end.set_value();
    idle.join();

    EXPECT_TRUE(secondStarted.load());
    EXPECT_EQ(wrongOfOwner, 0);
    EXPECT_EQ(wrongOfSecond.load(), 0);
    velcore_test::ExpectNoElementLeft();
}

} // namespace
