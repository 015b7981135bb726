// SPDX-License-Identifier: BSL-1.0
// The only test of its executable: it needs a process that has run no
// other thread before it.
#include "ElementFamilies.h"

#include <VelCtxt/SetOfStrings.h>
#include <win32/win32.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#if defined(__GLIBC__)
#include <sys/single_threaded.h>
#endif

namespace {

using velcore_test::AddSon;

// A root with sons, each son with an attribute and a leaf son of its own.
template <class Family>
Element* SmallTree(Family& family, const std::string& prefix)
{
    Element* root = family.Node("ROOT");
    for (int i = 0; i < 100; ++i)
    {
        Element* son = AddSon(root, family.Node(prefix + std::to_string(i)));
        family.SetAttribute(son, "n=" + std::to_string(i));
        AddSon(son, family.Node("LEAF"));
    }
    return root;
}

// Builds, checks and destroys small trees of both families; the number
// of trees that came out wrong.
int ChurnTrees(const std::string& prefix)
{
    velcore_test::SgmlFamily sgml;
    velcore_test::XmlFamily xml;
    int wrong = 0;
    for (int round = 0; round < 30; ++round)
        for (Element* tree : {SmallTree(sgml, prefix), SmallTree(xml, prefix)})
        {
            SetOfStrings lines;
            tree->Element2Str(lines, 0);
            if (lines.GetCount() != 201 || !tree->SelectSon((prefix + "99").c_str()))
                ++wrong;
            delete tree;
        }
    return wrong;
}

// Trees built while the process has one thread (the classes then take no
// mutex), messages written on that thread (they take it, and must let it
// go), then a second thread: it destroys those trees while the first
// builds and destroys more on the same heaps. Each test runs in a process
// of its own: the first part runs before any other thread.
TEST(FirstThread, TreesOfTheOnlyThreadPassToASecondThread)
{
#if defined(__GLIBC__)
    EXPECT_NE(__libc_single_threaded, 0) << "the process should start with one thread";
#endif
    velcore_test::SgmlFamily sgml;
    velcore_test::XmlFamily xml;
    Element* trees[2] = {SmallTree(sgml, "S"), SmallTree(xml, "X")};
    SgmlString::operator delete(nullptr); // the release-error message
    XMLElement::operator delete(nullptr);
#if !defined(_WIN32)
    velwin32::SetHeapRefusal([](velwin32::HeapCall call, HANDLE, SIZE_T bytes) {
        return call == velwin32::HeapCall::Alloc && bytes == sizeof(SgmlString);
    });
    EXPECT_EQ(new SgmlString(), nullptr); // the allocation-failure message
    velwin32::SetHeapRefusal(nullptr);
#endif
    EXPECT_EQ(SgmlElement::GetLiveCount(), 201);
    EXPECT_EQ(SgmlString::GetLiveCount(), 301);
    EXPECT_EQ(XMLElement::GetLiveCount(), 201);

    int wrongOfSecond = -1;
    std::thread second([&trees, &wrongOfSecond] {
        for (Element* tree : trees)
            delete tree;
        wrongOfSecond = ChurnTrees("B");
    });
    EXPECT_EQ(ChurnTrees("A"), 0);
    second.join();
    EXPECT_EQ(wrongOfSecond, 0);
    velcore_test::ExpectNoElementLeft();
}

} // namespace
