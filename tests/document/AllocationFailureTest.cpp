// SPDX-License-Identifier: BSL-1.0
#include "ElementFamilies.h"

#include <velcore/C_Tag.h>

#include "support/CapturingChannel.h"
#include "support/ContextFixture.h"
#include "support/PosixOnly.h"

#include <VelCtxt/SetOfStrings.h>
#include <win32/win32.h>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace {

using velcore_test::AddSon;

// Checks what the SGML and XML element classes do when their private heaps refuse memory: nodes
// carry on without strings, a refused node comes back null, and fixed messages reach the log. A
// Refusal object installs a hook in the heap layer, the code under test runs inside its scope, and
// then the captured log, the tree fields and the live counts are compared. AllocOf recognises a
// class by its allocation size alone, so a string and an element must never be equally large. Two
// string classes may be, because each typed test works with one family.
static_assert(sizeof(SgmlString) != sizeof(SgmlElement) && sizeof(XMLElementString) != sizeof(XMLElement) &&
                  sizeof(SgmlString) != sizeof(XMLElement) && sizeof(XMLElementString) != sizeof(SgmlElement),
              "the tests tell the four classes' allocations apart by their size");

#define REQUIRES_HEAP_REFUSAL() VELCORE_POSIX_ONLY("the refusal hook belongs to our POSIX heap; Windows' own has none")

#if !defined(_WIN32)
// Makes the private heaps refuse every allocation of one size for the
// lifetime of the object.
class Refusal
{
public:
    // The hook is one global slot that receives every call on the private heaps. The lambda drops
    // the heap handle, so a predicate decides by kind of call and size only and cannot single out
    // one heap.
    explicit Refusal(std::function<bool(velwin32::HeapCall, SIZE_T)> refuse)
    {
        velwin32::SetHeapRefusal(
            [refuse](velwin32::HeapCall call, HANDLE, SIZE_T bytes) { return refuse(call, bytes); });
    }
    // The caller's variable must be the very object built here. Destroying a further copy would
    // clear the hook while the test still counts on it.
    static Refusal AllocOf(SIZE_T size)
    {
        return Refusal([size](velwin32::HeapCall call, SIZE_T bytes) {
            return call == velwin32::HeapCall::Alloc && bytes == size;
        });
    }
    // Clears the slot and does not bring back an earlier hook, so two Refusals must not overlap:
    // the end of the inner one would also end the outer one's refusal.
    ~Refusal() { velwin32::SetHeapRefusal(nullptr); }
};
#else
// The tests that refuse allocations skip before they get here.
class Refusal
{
public:
    static Refusal AllocOf(SIZE_T) { return Refusal(); }
    // The empty body still makes the destructor non-trivial, so a Refusal that is only declared
    // and never read does not count as an unused variable.
    ~Refusal() {}
};
#endif

template <class Family>
class AllocationFailure : public ::testing::Test
{
protected:
    // Each test gets its own fixture and so installs a new capturing channel before its body runs.
    AllocationFailure() : log(velcore_test::CapturingChannel::Install()) {}
    Family family;
    velcore_test::CapturingChannel::Ptr log;
};

using Families = ::testing::Types<velcore_test::SgmlFamily, velcore_test::XmlFamily>;
TYPED_TEST_SUITE(AllocationFailure, Families);

TYPED_TEST(AllocationFailure, NodesWithoutStringsStillWorkInEveryTreeOperation)
{
    REQUIRES_HEAP_REFUSAL();
    using ElementType = typename TypeParam::ElementType;
    using StringType = typename TypeParam::StringType;
    // ROOT is made before the refusal starts and therefore has its name. Everything added inside
    // the block below has none.
    Element* root = this->family.Node("ROOT");
    Element* son;
    {
        // Only string-sized allocations fail, so the element nodes themselves are still created
        // and linked into the tree.
        Refusal refusal = Refusal::AllocOf(sizeof(StringType));
        son = AddSon(root, this->family.Node("SON"));
        this->family.SetAttribute(son, "a=1");
        this->family.SetContent(son, "text");
        AddSon(son, this->family.Node("LEAF"));
    }
    ASSERT_NE(son, nullptr);
    EXPECT_EQ(son->m_pMarkup, nullptr);
    EXPECT_EQ(son->m_pAttribut, nullptr);
    EXPECT_EQ(son->m_pContent, nullptr);
    const std::string message = std::is_same<ElementType, SgmlElement>::value
                                    ? "ELEMENT NEW ERROR: SgmlString HeapAlloc failed !!!!\n"
                                    : "ELEMENT NEW ERROR: XMLString HeapAlloc failed !!!!\n";
    // One message for each string refused: SON's name, its attribute, its content and LEAF's name
    // make 4.
    EXPECT_EQ(this->log->Count(message), 4u);

    // A node without a name matches no name, not even the one it was created with, so lookups
    // return null instead of reading through the null m_pMarkup.
    EXPECT_FALSE(son->IsMarkupEqual("SON"));
    EXPECT_EQ(root->SelectSon("SON"), nullptr);
    EXPECT_EQ(root->SelectSon("LEAF"), nullptr);
    SetOfStrings lines;
    root->Element2Str(lines, 0);
    // A nameless node still gets its line, made of the depth prefix alone: one "|___" for the son,
    // two for the leaf.
    EXPECT_EQ(lines.GetLines(), (std::vector<std::string>{"ROOT", "|___", "|___|___"}));

    velcore_test::Contexts contexts;
    C_Tag tag(contexts.env, "ROOT");
    // Drops the four allocation messages so that the comparison after Load sees only what Load
    // itself logs.
    this->log->Clear();
    // The class factory always returns null here, so Load cannot build a tag for the son and has
    // to answer 0x80.
    EXPECT_EQ(tag.Load(root, [](const Element*, C_GlobalContext&, C_SessionContext&, C_PermanentSessionContext&,
                                C_CellContext&, C_NavigationHistory&, C_JumpToHandler&) -> C_Tag* { return nullptr; }),
              0x80);
    EXPECT_EQ(this->log->TextsFrom(""),
              std::vector<std::string>{"Tag  load failed: Out of memory or class not found !"});

    // Deleting the root must cope with the null strings and still release all three nodes, which
    // the two counts confirm.
    delete root;
    EXPECT_EQ(ElementType::GetLiveCount(), 0);
    EXPECT_EQ(StringType::GetLiveCount(), 0);
}

TYPED_TEST(AllocationFailure, ARefusedNodeIsNullAndLeavesNothingBehind)
{
    REQUIRES_HEAP_REFUSAL();
    using ElementType = typename TypeParam::ElementType;
    using StringType = typename TypeParam::StringType;
    // Only the Alloc call is refused; creating a heap is still allowed. The null GetHeap below
    // therefore shows that no heap is kept while no object lives in it.
    Refusal refusal = Refusal::AllocOf(sizeof(ElementType));
    EXPECT_EQ(this->family.Node("NODE"), nullptr);
    EXPECT_EQ(ElementType::GetHeap(), nullptr) << "no object, no heap";
    EXPECT_EQ(ElementType::GetLiveCount(), 0);
    EXPECT_EQ(StringType::GetLiveCount(), 0);
}

// The messages of each class's heap, byte for byte.
struct HeapCase
{
    const char* className;
    // The functions pass objects as void* so that one loop can serve four unrelated types. Each
    // destroy must cast back to exactly the type its make created.
    std::function<void*()> make;
    std::function<void(void*)> destroy;
    std::function<void(void*)> release; // the class's operator delete
    std::function<int()> count;
    // Expected when the heap itself cannot be created; the alloc message then follows it.
    const char* creation;
    const char* alloc;
    const char* free;
    const char* releaseError;
};

// The texts are compared whole, so they keep the library's own wording: XMLElementString reports
// itself as "XMLString", and both string classes share one releaseError.
std::vector<HeapCase> HeapCases()
{
    return {
        {"SgmlString", [] { return static_cast<void*>(new SgmlString("x", 1)); },
         [](void* p) { delete static_cast<SgmlString*>(p); }, [](void* p) { SgmlString::operator delete(p); },
         [] { return SgmlString::GetLiveCount(); }, "ELEMENT NEW ERROR: SgmlString Heap creation failed!\n",
         "ELEMENT NEW ERROR: SgmlString HeapAlloc failed !!!!\n",
         "ELEMENT NEW ERROR: SgmlString HeapFree failed !!!!\n", "ELEMENT NEW ERROR: On devrait pas etre la !!!!\n"},
        {"SgmlElement", [] { return static_cast<void*>(new SgmlElement()); },
         [](void* p) { delete static_cast<SgmlElement*>(p); }, [](void* p) { SgmlElement::operator delete(p); },
         [] { return SgmlElement::GetLiveCount(); }, "ELEMENT NEW ERROR: SgmlElement Heap creation failed!\n",
         "ELEMENT NEW ERROR: SgmlElement HeapAlloc failed !!!!\n",
         "ELEMENT NEW ERROR: SgmlElement HeapFree failed !!!!\n",
         "ELEMENT DELETE ERROR: SgmlElement delete error !!!!\n"},
        {"XMLElementString", [] { return static_cast<void*>(new XMLElementString("x")); },
         [](void* p) { delete static_cast<XMLElementString*>(p); },
         [](void* p) { XMLElementString::operator delete(p); }, [] { return XMLElementString::GetLiveCount(); },
         "ELEMENT NEW ERROR: XMLString Heap creation failed!\n", "ELEMENT NEW ERROR: XMLString HeapAlloc failed !!!!\n",
         "ELEMENT NEW ERROR: XMLString HeapFree failed !!!!\n", "ELEMENT NEW ERROR: On devrait pas etre la !!!!\n"},
        {"XMLElement", [] { return static_cast<void*>(new XMLElement()); },
         [](void* p) { delete static_cast<XMLElement*>(p); }, [](void* p) { XMLElement::operator delete(p); },
         [] { return XMLElement::GetLiveCount(); }, "ELEMENT NEW ERROR: XMLElement Heap creation failed!\n",
         "ELEMENT NEW ERROR: XMLElement HeapAlloc failed !!!!\n",
         "ELEMENT NEW ERROR: XMLElement HeapFree failed !!!!\n", "ELEMENT DELETE ERROR: XMLElement delete error !!!!\n"},
    };
}

TEST(PrivateHeapMessages, AHeapThatCannotBeCreatedGivesNullAndBothMessages)
{
    REQUIRES_HEAP_REFUSAL();
#if !defined(_WIN32)
    auto log = velcore_test::CapturingChannel::Install();
    for (const HeapCase& c : HeapCases())
    {
        log->Clear();
        {
            // Refuses heap creation whatever the size. This only bites because no object of the
            // class is alive, so the allocation needs a new heap.
            Refusal refusal([](velwin32::HeapCall call, SIZE_T) { return call == velwin32::HeapCall::Create; });
            EXPECT_EQ(c.make(), nullptr) << c.className;
        }
        EXPECT_EQ(c.count(), 0) << c.className;
        const std::vector<std::string> texts = log->TextsFrom("");
        // Calling front() or back() on an empty vector is undefined, so the test stops here if
        // nothing was logged.
        ASSERT_FALSE(texts.empty()) << c.className;
        EXPECT_EQ(texts.front(), c.creation) << c.className;
        EXPECT_EQ(texts.back(), c.alloc) << c.className;

        // The refusal ended with the block above. A class that remembered its failed creation
        // would return null again here.
        void* made = c.make();
        EXPECT_NE(made, nullptr) << "the next allocation tries again: " << c.className;
        c.destroy(made);
    }
#endif
}

TEST(PrivateHeapMessages, StrayReleasesAreReportedAndLeaveTheLiveObjectsAlone)
{
    auto log = velcore_test::CapturingChannel::Install();
    for (const HeapCase& c : HeapCases())
    {
        // A null release before the class has any object must not disturb its bookkeeping: the
        // count has to be exactly 1 after the first make. Whatever it logs is cleared below.
        c.release(nullptr);
        void* live = c.make();
        ASSERT_EQ(c.count(), 1) << c.className;
        log->Clear();
        // A valid address that no private heap ever handed out.
        int onStack = 0;
        c.release(nullptr);
        c.release(&onStack);
        // The two stray releases together give exactly two messages, releaseError first and then
        // free.
        EXPECT_EQ(log->TextsFrom(""), (std::vector<std::string>{c.releaseError, c.free})) << c.className;
        EXPECT_EQ(c.count(), 1) << "the live object keeps its heap: " << c.className;

        // Shows that the heap still serves allocations after the stray releases, not merely that
        // the count is right.
        void* second = c.make();
        ASSERT_NE(second, nullptr);
        c.destroy(second);
        c.destroy(live);
        EXPECT_EQ(c.count(), 0) << c.className;
    }
}

} // namespace
