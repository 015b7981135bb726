// SPDX-License-Identifier: BSL-1.0
#include "ElementFamilies.h"

#include <VelCtxt/SetOfStrings.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using velcore_test::AddSon;

// Each typed test below runs once for every family, building its trees through the family object
// and linking them by hand. Results are checked as listing lines, as pointers, or as the live
// counts and heaps of the classes. Those counts are shared by the whole process, so a test has to
// delete each root it makes, or the next one would start from a wrong number. Deleting a root
// takes its sons and their strings with it.
template <class Family>
class ElementTree : public ::testing::Test
{
protected:
    using ElementType = typename Family::ElementType;
    using StringType = typename Family::StringType;

    // The level is the depth given to the starting element, so a subtree can be listed as if it
    // hung deeper in a tree.
    static std::vector<std::string> Listing(const Element& element, int level)
    {
        SetOfStrings lines;
        element.Element2Str(lines, level);
        return lines.GetLines();
    }

    // Keeps the SGML texts until the test body has ended, so they outlast the trees deleted there.
    Family family;
};

using Families = ::testing::Types<velcore_test::SgmlFamily, velcore_test::XmlFamily>;
TYPED_TEST_SUITE(ElementTree, Families);

TYPED_TEST(ElementTree, ListingIsPreOrderWithAttributeAndContent)
{
    Element* root = this->family.Node("ROOT");
    Element* s1 = AddSon(root, this->family.Node("S1"));
    AddSon(s1, this->family.Node("S11"));
    AddSon(root, this->family.Node("S2"));
    // Each level adds one "|___" before the name: none for the root at level 0, two for S11 at
    // level 2.
    EXPECT_EQ(this->Listing(*root, 0), (std::vector<std::string>{"ROOT", "|___S1", "|___|___S11", "|___S2"}));
    EXPECT_EQ(this->Listing(*s1, 2), (std::vector<std::string>{"|___|___S1", "|___|___|___S11", "|___|___S2"}))
        << "a son lists its following brothers too";

    Element* tag = this->family.Node("TAG");
    this->family.SetAttribute(tag, "a=1");
    this->family.SetContent(tag, "text");
    AddSon(tag, this->family.Node("SON"));
    Element* bare = this->family.Node("BARE");
    this->family.SetContent(bare, "");
    EXPECT_EQ(this->Listing(*tag, 0), (std::vector<std::string>{"TAG(a=1)=text", "|___SON"}));
    // Content that is set but empty still prints its "=", which tells it from a node without
    // content, such as SON above.
    EXPECT_EQ(this->Listing(*bare, 1), std::vector<std::string>{"|___BARE="});
    delete root;
    delete tag;
    delete bare;
}

TYPED_TEST(ElementTree, SelectSonAndMarkupComparison)
{
    Element* root = this->family.Node("ROOT");
    EXPECT_EQ(root->SelectSon("A"), nullptr);
    Element* firstA = AddSon(root, this->family.Node("A"));
    Element* b = AddSon(root, this->family.Node("B"));
    AddSon(root, this->family.Node("A"));
    // With two sons of the same name the first in brother order is returned, so the later A is
    // reached only through the links.
    EXPECT_EQ(root->SelectSon("A"), firstA);
    EXPECT_EQ(root->SelectSon("B"), b);
    EXPECT_EQ(root->SelectSon("C"), nullptr);
    EXPECT_EQ(root->SelectSon(nullptr), nullptr);

    EXPECT_TRUE(firstA->IsMarkupEqual("A"));
    // The comparison is exact: case counts, a longer name that starts with the markup does not
    // match, and null is answered with false.
    for (const char* other : {"a", "AB", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(firstA->IsMarkupEqual(other)) << (other ? other : "null");
    // A default-constructed element is not without markup: it carries the name EMPTY.
    typename TestFixture::ElementType empty;
    EXPECT_TRUE(empty.IsMarkupEqual("EMPTY"));
    delete root;
}

TYPED_TEST(ElementTree, DestroyingTheRootFreesEveryNodeAndStringAndTheHeaps)
{
    using ElementType = typename TestFixture::ElementType;
    using StringType = typename TestFixture::StringType;
    // The exact numbers below hold only from a clean start, so an element left by an earlier test
    // stops this one here.
    ASSERT_EQ(ElementType::GetLiveCount(), 0);
    ASSERT_EQ(StringType::GetLiveCount(), 0);
    ASSERT_EQ(ElementType::GetHeap(), nullptr);

    Element* root = this->family.Node("ROOT");
    for (int i = 0; i < 3; ++i)
    {
        Element* son = AddSon(root, this->family.Node("SON"));
        this->family.SetAttribute(son, "n=" + std::to_string(i));
        for (int j = 0; j < 2; ++j)
            this->family.SetContent(AddSon(son, this->family.Node("LEAF")), "c");
    }
    EXPECT_EQ(ElementType::GetLiveCount(), 10);
    // 10 nodes (1 root, 3 sons, 6 leaves) have a markup each; with 3 attributes and 6 contents
    // that makes 19 strings.
    EXPECT_EQ(StringType::GetLiveCount(), 19);
    EXPECT_NE(ElementType::GetHeap(), nullptr);

    // Removing a node's children leaves the node and its other parts.
    Element* second = root->m_pSon->m_pBrother;
    // The two leaves of the second son go, each with a markup and a content: 10 - 2 = 8 nodes and
    // 19 - 4 = 15 strings. The call with null changes neither number.
    static_cast<ElementType*>(root)->DeleteElemNodeInSpace(second);
    static_cast<ElementType*>(root)->DeleteElemNodeInSpace(nullptr);
    // The link has to be cleared, or deleting the root would follow it to nodes already destroyed.
    EXPECT_EQ(second->m_pSon, nullptr);
    EXPECT_NE(second->m_pAttribut, nullptr);
    EXPECT_EQ(ElementType::GetLiveCount(), 8);
    EXPECT_EQ(StringType::GetLiveCount(), 15);

    delete root;
    EXPECT_EQ(ElementType::GetLiveCount(), 0);
    EXPECT_EQ(StringType::GetLiveCount(), 0);
    EXPECT_EQ(ElementType::GetHeap(), nullptr);
    EXPECT_EQ(StringType::GetHeap(), nullptr);

    Element* again = this->family.Node("AGAIN");
    EXPECT_EQ(ElementType::GetLiveCount(), 1) << "a new heap, counting from the start";
    EXPECT_NE(ElementType::GetHeap(), nullptr);
    delete again;
}

// A node whose destructor makes a new node while its tree is destroyed.
template <class Family>
class MakesANodeWhenItGoes : public Family::ElementType
{
public:
    MakesANodeWhenItGoes(Family& family, Element*& made) : m_rFamily(family), m_rMade(made) {}
    // This body runs before the base destructor, so the new node is requested in the middle of the
    // tree's release. It is linked to no tree; the reference hands it to the test, which must
    // delete it.
    ~MakesANodeWhenItGoes() override { m_rMade = m_rFamily.Node("LATE"); }

private:
    Family& m_rFamily;
    Element*& m_rMade;
};

// A big tree (more nodes than a walk gathers at once), with a node of the
// other family and a node that makes another while it goes: every node and
// string is given back by the time the root's destruction returns.
TYPED_TEST(ElementTree, ABigMixedTreeGivesEverythingBackWhenItsRootGoes)
{
    using ElementType = typename TestFixture::ElementType;
    using StringType = typename TestFixture::StringType;
    using OtherFamily = typename std::conditional<std::is_same<TypeParam, velcore_test::SgmlFamily>::value,
                                                  velcore_test::XmlFamily, velcore_test::SgmlFamily>::type;
    OtherFamily other;
    Element* made = nullptr;
    Element* root = this->family.Node("ROOT");
    for (int i = 0; i < 400; ++i)
    {
        Element* son = AddSon(root, this->family.Node("SON"));
        this->family.SetAttribute(son, "n=" + std::to_string(i));
        this->family.SetContent(AddSon(son, this->family.Node("LEAF")), "c");
        if (i == 200)
        {
            AddSon(son, other.Node("FOREIGN"));
            AddSon(son, new MakesANodeWhenItGoes<TypeParam>(this->family, made));
        }
    }
    // The root, 400 sons with a leaf each, and the node with the special destructor: 802. The
    // foreign node counts in its own class, and LATE does not exist yet.
    EXPECT_EQ(ElementType::GetLiveCount(), 1 + 400 * 2 + 1);
    EXPECT_EQ(OtherFamily::ElementType::GetLiveCount(), 1);

    delete root;
    ASSERT_NE(made, nullptr);
    // The heap must survive the root here, because LATE was allocated from it during the release;
    // it goes only when LATE is deleted.
    EXPECT_EQ(ElementType::GetLiveCount(), 1) << "only the node made during the walk";
    EXPECT_EQ(StringType::GetLiveCount(), 1);
    EXPECT_EQ(OtherFamily::ElementType::GetLiveCount(), 0);
    EXPECT_EQ(OtherFamily::StringType::GetLiveCount(), 0);
    EXPECT_EQ(OtherFamily::ElementType::GetHeap(), nullptr);
    EXPECT_TRUE(made->IsMarkupEqual("LATE"));
    delete made;
    EXPECT_EQ(ElementType::GetLiveCount(), 0);
    EXPECT_EQ(StringType::GetLiveCount(), 0);
    EXPECT_EQ(ElementType::GetHeap(), nullptr);
    EXPECT_EQ(StringType::GetHeap(), nullptr);
}

TEST(SgmlElementOnly, SettingAnAttributeAgainReplacesTheEarlierOne)
{
    // The setters take a pointer and a length, so pieces of one buffer serve without terminators:
    // offset 4 with length 3 is "a=1", offset 8 is "b=2".
    const std::string text = "TAG a=1 b=2";
    auto* element = new SgmlElement(text.data(), 3);
    element->SetAttribut(text.data() + 4, 3);
    element->SetAttribut(text.data() + 8, 3);
    element->SetContent(text.data() + 4, 1);
    element->SetContent(text.data() + 8, 1);
    // One markup, one attribute and one content: each second call released the string of the
    // first, otherwise there would be five.
    EXPECT_EQ(SgmlString::GetLiveCount(), 3);
    std::string value;
    ASSERT_EQ(element->GetAttribut()->RetrString("b", value), 0);
    EXPECT_EQ(value, "2");
    ASSERT_EQ(element->GetContent()->RetrBString(value), 0);
    EXPECT_EQ(value, "b");
    delete element;
    EXPECT_EQ(SgmlString::GetLiveCount(), 0);
}

TEST(XMLElementOnly, CopiesCarryTheBuilderData)
{
    int data = 0;
    {
        XMLElement element("E");
        element.m_pBuilderData = &data;
        XMLElement copy(element);
        XMLElement assigned;
        delete assigned.m_pMarkup; // the assignment leaves it to the caller
        assigned = copy;
        EXPECT_EQ(copy.m_pBuilderData, &data);
        EXPECT_EQ(assigned.m_pBuilderData, &data);
        EXPECT_EQ(assigned.m_pMarkup, element.m_pMarkup);
        // The three elements share one markup string. Had the EMPTY markup of the assigned element
        // not been deleted before the assignment, the count would be 2.
        EXPECT_EQ(XMLElementString::GetLiveCount(), 1);
    }
    // The inner scope has ended, so all three elements are destroyed, and the shared string must
    // have gone exactly once with the last of them.
    EXPECT_EQ(XMLElementString::GetLiveCount(), 0);
}

} // namespace
