// SPDX-License-Identifier: BSL-1.0
#include "ElementFamilies.h"
#include "support/CapturingChannel.h"

#include <VelCtxt/SetOfStrings.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using velcore_test::AddSon;

// Checks that copied and assigned elements can share strings, sons and brothers and still have
// every part freed exactly once, whichever holder goes first. The fixture builds a known tree and
// turns trees into text lines; each sequence copies, assigns, edits and deletes, comparing the
// lines on the way. After each sequence the live counts must be zero and the log free of delete
// errors. A last test destroys a very deep chain, alone and shared.
const char kRefusal[] = "[Element::operator=] Error: the source contains this element; the assignment would make "
                        "the element its own descendant and is refused";

template <class Family>
class ElementCopy : public ::testing::Test
{
protected:
    using ElementType = typename Family::ElementType;
    using StringType = typename Family::StringType;

    ElementCopy() : log(velcore_test::CapturingChannel::Install()) {}

    // Listing starts at depth 0 and also covers the element's brothers, so one comparison checks
    // everything reachable from the element.
    static std::vector<std::string> Listing(const Element& element)
    {
        SetOfStrings lines;
        element.Element2Str(lines, 0);
        return lines.GetLines();
    }

    // X(a=1)=text with sons S1 (son S11) and S2, and brother B (son B1).
    Element* Tree()
    {
        // AddSon returns the son it added, which is why the nested call below hangs S11 under S1
        // and not under X.
        Element* x = family.Node("X");
        family.SetAttribute(x, "a=1");
        family.SetContent(x, "text");
        AddSon(AddSon(x, family.Node("S1")), family.Node("S11"));
        AddSon(x, family.Node("S2"));
        x->m_pBrother = family.Node("B");
        AddSon(x->m_pBrother, family.Node("B1"));
        return x;
    }
    // Each line is name(attribute)=content behind one "|___" per level. B stands at level 0
    // because it is X's brother, not its son.
    const std::vector<std::string> kTree = {"X(a=1)=text", "|___S1", "|___|___S11", "|___S2", "B", "|___B1"};

    // Picks the family's own copy constructor and assignment instead of Element's. The cast is
    // unchecked, so the element must come from the same family.
    static ElementType& As(Element* element) { return static_cast<ElementType&>(*element); }

    Family family;
    velcore_test::CapturingChannel::Ptr log;
};

using Families = ::testing::Types<velcore_test::SgmlFamily, velcore_test::XmlFamily>;
TYPED_TEST_SUITE(ElementCopy, Families);

// What callers do with copies and assignments, each sequence from a fresh
// start to the end of every tree. Afterwards no node and no string is left
// on the private heaps, and no release was refused (a second release of a
// block is refused and logged, not counted).
TYPED_TEST(ElementCopy, SequencesFreeEveryPartOnceInAnyOrder)
{
    using ElementType = typename TestFixture::ElementType;
    using StringType = typename TestFixture::StringType;
    auto& family = this->family;
    auto tree = [this] { return this->Tree(); };
    auto listing = [](const Element& e) { return TestFixture::Listing(e); };
    auto as = [](Element* e) -> ElementType& { return TestFixture::As(e); };
    const std::vector<std::string> full = this->kTree;

    // Deletes the members in the order given, checking after each that the
    // ones left still list the whole tree.
    auto destroyInOrder = [&](std::vector<Element*> members, const std::vector<int>& order) {
        // The vector is a copy, so the caller's own pointers dangle afterwards. The order must
        // name each index once; a deleted member is set to null so that the listing loop passes
        // over it.
        for (int index : order)
        {
            delete members[index];
            members[index] = nullptr;
            for (const Element* left : members)
            {
                if (left)
                {
                    EXPECT_EQ(listing(*left), full);
                }
            }
        }
    };

    const struct
    {
        const char* name;
        std::function<void()> run;
    } sequences[] = {
        {"a source, a copy and an assigned element, in every order",
         [&] {
             // All six orders of three holders: 0 is the source, 1 the copy, 2 the assigned
             // element.
             const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1},
                                                           {2, 1, 0}};
             for (const auto& order : orders)
             {
                 Element* x = tree();
                 Element* copy = new ElementType(as(x));
                 Element* assigned = family.Node("OLD");
                 // Has to be read before the assignment, which overwrites m_pMarkup without
                 // freeing the old string; afterwards nothing else would point to it.
                 ElementString* oldMarkup = assigned->m_pMarkup;
                 as(assigned) = as(x);
                 delete oldMarkup; // the assignment left it to the caller
                 destroyInOrder({x, copy, assigned}, order);
             }
         }},
        {"a copy of a copy, the middle one first",
         [&] {
             Element* x = tree();
             Element* copy = new ElementType(as(x));
             Element* copyOfCopy = new ElementType(as(copy));
             // The middle copy goes first, so the last one must hold its share in its own right
             // and not through the element it was copied from.
             destroyInOrder({x, copy, copyOfCopy}, {1, 0, 2});
         }},
        {"an assignment frees nothing the element held: the caller frees it",
         [&] {
             Element* x = tree();
             Element* assigned = family.Node("OLD");
             family.SetAttribute(assigned, "old=1");
             AddSon(assigned, family.Node("OLD_SON"));
             ElementString* oldMarkup = assigned->m_pMarkup;
             ElementString* oldAttribute = assigned->m_pAttribut;
             Element* oldSon = assigned->m_pSon;
             // Taken after both trees are built. An equal count after the assignment means that
             // strings were neither duplicated nor freed, only shared.
             const int strings = StringType::GetLiveCount();
             // Element's own assignment takes over all of the source's fields, brother and son
             // included, so the listing becomes the full tree.
             static_cast<Element&>(*assigned) = *x;
             EXPECT_EQ(StringType::GetLiveCount(), strings);
             EXPECT_EQ(listing(*assigned), full);
             // The old son is detached but still alive and readable, so the caller has to delete
             // it along with the two old strings.
             EXPECT_TRUE(oldSon->IsMarkupEqual("OLD_SON"));
             delete oldMarkup;
             delete oldAttribute;
             delete oldSon;
             destroyInOrder({assigned, x}, {0, 1});
         }},
        {"a tree assignment: brother and son take the other tree's parts",
         [&] {
             // this tree: A (son C) with brother B; other tree: X (son Z) with brother Y.
             Element* a = family.Node("A");
             Element* b = family.Node("B");
             a->m_pBrother = b;
             Element* c = AddSon(a, family.Node("C"));
             Element* x = family.Node("X");
             x->m_pBrother = family.Node("Y");
             AddSon(x, family.Node("Z"));
             AddSon(x->m_pBrother, family.Node("Y1"));
             ElementString* oldB = b->m_pMarkup;
             ElementString* oldC = c->m_pMarkup;
             // The family's assignment from a const Element& works differently from the other two:
             // A keeps its own name and links, while the nodes already linked to it take over the
             // parts of their counterparts, B from Y and C from Z.
             as(a) = static_cast<const Element&>(*x);
             EXPECT_TRUE(a->IsMarkupEqual("A")) << "the element's own fields stay";
             EXPECT_EQ(a->m_pBrother, b);
             EXPECT_EQ(a->m_pSon, c);
             EXPECT_EQ(b->m_pMarkup, x->m_pBrother->m_pMarkup);
             // Z has no son, so both sides are null here. C's name was replaced too, which is why
             // oldC is deleted below.
             EXPECT_EQ(c->m_pSon, x->m_pSon->m_pSon);
             delete oldB;
             delete oldC;
             // Frees the nodes A, B and C but only gives up their share in the parts of Y and Z,
             // so X's tree must still list in full.
             delete a;
             EXPECT_EQ(listing(*x), (std::vector<std::string>{"X", "|___Z", "Y", "|___Y1"}));
             delete x;
         }},
        {"a son hoisted into its father, its fields emptied, then deleted",
         [&] {
             // ROOT: FATHER (son SON(s=1)=inner with son LEAF), then UNCLE.
             Element* root = family.Node("ROOT");
             Element* father = AddSon(root, family.Node("FATHER"));
             AddSon(root, family.Node("UNCLE"));
             Element* son = AddSon(father, family.Node("SON"));
             family.SetAttribute(son, "s=1");
             family.SetContent(son, "inner");
             AddSon(son, family.Node("LEAF"));

             ElementString* fatherMarkup = father->m_pMarkup;
             // Saved because the assignment gives FATHER the brother of SON, which is null.
             // Without relinking, UNCLE would drop out of the tree and never be deleted with it.
             Element* uncle = father->m_pBrother;
             // FATHER's son is now LEAF, so SON is no longer reachable from ROOT and the local
             // pointer is the only way left to delete it.
             as(father) = as(son);
             father->m_pBrother = uncle; // the builder links the brothers again
             // With every field null, SON's destructor finds nothing to release, and the parts
             // must still be freed later through FATHER. The zero counts after the sequence prove
             // that.
             son->m_pMarkup = son->m_pAttribut = son->m_pContent = nullptr;
             son->m_pBrother = son->m_pSon = nullptr;
             delete son;
             delete fatherMarkup;
             EXPECT_EQ(listing(*root),
                       (std::vector<std::string>{"ROOT", "|___SON(s=1)=inner", "|___|___LEAF", "|___UNCLE"}));
             delete root;
         }},
        {"a son hoisted through Element's assignment and deleted with its fields",
         [&] {
             Element* root = family.Node("ROOT");
             Element* father = AddSon(root, family.Node("FATHER"));
             Element* son = AddSon(father, family.Node("SON"));
             AddSon(son, family.Node("LEAF"));
             ElementString* fatherMarkup = father->m_pMarkup;
             // FATHER has no brother in this tree, so no link needs restoring. Unlike the sequence
             // above, SON keeps its fields when it is deleted.
             static_cast<Element&>(*father) = *son;
             delete son; // what it shares stays with the father
             delete fatherMarkup;
             EXPECT_EQ(listing(*root), (std::vector<std::string>{"ROOT", "|___SON", "|___|___LEAF"}));
             delete root;
         }},
        {"a copy emptied by the builder, deleted before or after its source",
         [&] {
             for (bool copyFirst : {true, false})
             {
                 Element* x = tree();
                 Element* copy = new ElementType(as(x));
                 // The fields are cleared by plain writes, which the sharing gets no notice of.
                 // The source's parts must still be freed once, whether the emptied copy is
                 // deleted before or after it.
                 copy->m_pMarkup = copy->m_pAttribut = copy->m_pContent = nullptr;
                 copy->m_pBrother = copy->m_pSon = nullptr;
                 delete (copyFirst ? copy : x);
                 if (copyFirst)
                 {
                     EXPECT_EQ(listing(*x), full);
                 }
                 delete (copyFirst ? x : copy);
             }
         }},
        {"a copy changes its own attribute and content, either one first",
         [&] {
             for (bool sourceFirst : {true, false})
             {
                 Element* x = tree();
                 Element* copy = new ElementType(as(x));
                 // Gives the copy a string of its own instead of writing into the one it shares,
                 // so the source must still list a=1 and text.
                 family.ChangeAttributeOfCopy(copy, "b=2");
                 family.ChangeContentOfCopy(copy, "mine");
                 family.SetContent(copy, "mine again"); // the copy's own now
                 EXPECT_EQ(listing(*x), full);
                 // Only the first line is compared, since the attribute and content of the copied
                 // element itself are what changed.
                 EXPECT_EQ(listing(*copy)[0], "X(b=2)=mine again");
                 delete (sourceFirst ? x : copy);
                 Element* left = sourceFirst ? copy : x;
                 EXPECT_EQ(listing(*left)[0], sourceFirst ? "X(b=2)=mine again" : "X(a=1)=text");
                 delete left;
             }
         }},
        {"a copy lets go of its son and gets its own",
         [&] {
             Element* x = tree();
             auto* copy = new ElementType(as(x));
             // Removes the son from the copy alone. The source still holds S1 and S2, so those
             // nodes must survive the call.
             copy->DeleteElemNodeInSpace(copy);
             EXPECT_EQ(copy->m_pSon, nullptr);
             EXPECT_EQ(listing(*x), full) << "the son stays with the source";
             AddSon(copy, family.Node("MINE"));
             delete x;
             // MINE replaces the old sons, while B and B1 are still shared with the copy and so
             // outlive the deleted source.
             EXPECT_EQ(listing(*copy), (std::vector<std::string>{"X(a=1)=text", "|___MINE", "B", "|___B1"}));
             delete copy;
         }},
        {"an assignment from an ancestor is refused",
         [&] {
             Element* root = family.Node("ROOT");
             Element* son = AddSon(root, family.Node("SON"));
             Element* grandson = AddSon(son, family.Node("GRANDSON"));
             const std::vector<std::string> before = listing(*root);
             {
                 // Lives on the stack and shares GRANDSON with SON. The inner block ends its life
                 // before root is deleted.
                 ElementType copy(as(son));
                 // Root's son is SON, so the copy's son GRANDSON would take SON's fields, among
                 // them the son pointer to GRANDSON itself: a loop in the tree.
                 copy = static_cast<const Element&>(*root); // its son, GRANDSON, would take SON's parts
                 EXPECT_EQ(this->log->Count(kRefusal), 1u);
                 static_cast<Element&>(*grandson) = *root;
                 // SON would get root's son pointer, which points to SON itself. This makes the
                 // third refusal, after the copy and GRANDSON.
                 as(son) = as(root);
                 EXPECT_EQ(this->log->Count(kRefusal), 3u);
                 // A refused assignment must leave the tree as it was, with no fields taken over
                 // before the check.
                 EXPECT_EQ(listing(*root), before);
             }
             delete root;
         }},
        {"2,000 copies of one element",
         [&] {
             Element* x = tree();
             std::vector<Element*> copies;
             // Even rounds copy x and odd rounds copy the newest copy, so half are copies of a
             // copy. Round 0 takes x, so back() is never called on an empty vector.
             for (int i = 0; i < 2000; ++i)
                 copies.push_back(new ElementType(as(i % 2 ? copies.back() : x)));
             // The source goes first, so the 2,000 copies alone keep the shared parts alive until
             // the last of them is deleted.
             delete x;
             for (Element* copy : copies)
                 delete copy;
         }},
    };
    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE(sequence.name);
        // Needed by the refusal sequence as well, which counts its messages from zero.
        this->log->Clear();
        sequence.run();
        EXPECT_EQ(ElementType::GetLiveCount(), 0);
        EXPECT_EQ(StringType::GetLiveCount(), 0);
        for (const std::string& text : this->log->Texts())
            EXPECT_EQ(text.find("DELETE ERROR"), std::string::npos) << text;
    }
}

// Destruction walks no deeper on the stack for a deeper tree: a chain of
// sons far deeper than the stack allows frames, alone and shared by a copy.
TYPED_TEST(ElementCopy, AChainOfSonsOfAnyDepthIsDestroyed)
{
    using ElementType = typename TestFixture::ElementType;
    // With one stack frame per level, a recursive destructor would need 200,000 nested calls.
    constexpr int kDepth = 200000;
    for (bool copied : {false, true})
    {
        Element* root = this->family.Node("N");
        Element* node = root;
        // Hangs each new node directly under the last one, so building stays linear. The loop
        // starts at 1 because the root is already the first of the 200,000.
        for (int i = 1; i < kDepth; ++i)
            node = node->m_pSon = this->family.Node("N");
        ASSERT_EQ(ElementType::GetLiveCount(), kDepth);
        Element* copy = copied ? new ElementType(TestFixture::As(root)) : nullptr;
        delete root;
        // With a copy there are 200,001 nodes before this. Deleting the root removes only itself
        // and leaves the 199,999 shared sons plus the copy, which is 200,000 again.
        EXPECT_EQ(ElementType::GetLiveCount(), copied ? kDepth : 0) << "the copy and the chain it shares";
        // Does nothing in the round without a copy, where the pointer is null. In the other round
        // the copy is the last holder and takes the whole chain with it.
        delete copy;
        EXPECT_EQ(ElementType::GetLiveCount(), 0);
    }
}

} // namespace
