// SPDX-License-Identifier: BSL-1.0
#include "TestTree.h"

#include <velcore/C_Tag.h>
#include <velcore/C_TagCell.h>

#include "support/CapturingChannel.h"
#include "support/ContextFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using velcore_test::TextElement;

// What the tags of a test do, and what happened to them. The factory is a
// plain function, so it reaches the test's plan through this pointer.
struct Plan
{
    // Must point to the contexts that the loaded tag was built on, since the factory compares its
    // six references with these.
    velcore_test::Contexts* contexts = nullptr;
    std::set<std::string> failOn;              // the factory gives no tag
    std::map<std::string, int> types;          // tag type (default 0)
    std::map<std::string, int> codes;          // return code set by Process
    std::set<std::string> refuse;              // EnableProcess answers false
    std::vector<std::string> asked;            // names the factory was asked for
    std::vector<std::string> processed;
    std::vector<std::string> enabled;
    // Once one call gets a wrong reference this stays false, so a single check after the load
    // covers every factory call.
    bool sixReferencesMatch = true;
};
// Set by the TagTest constructor and cleared by its destructor; the factory and PlanTag use it
// without a null check, so they work only while a fixture is alive.
Plan* g_plan = nullptr;

// Records each Process and EnableProcess call in the plan and answers as the plan says, so a test
// can compare the order of calls with a list of names.
class PlanTag : public C_Tag
{
public:
    using C_Tag::C_Tag;
    void Process(C_Tag* father) override
    {
        g_plan->processed.push_back(GetTagName());
        // The planned code is added with OR before the base runs, so earlier bits survive. A name
        // without a plan gets 0 from the map and changes nothing.
        SetRetCode(GetRetCode() | g_plan->codes[GetTagName()]);
        // The base call goes on to the sons; without it only the first level would be recorded.
        C_Tag::Process(father);
    }

protected:
    bool EnableProcess() override
    {
        // The name is noted before the answer, so a tag that refuses still appears in the list.
        g_plan->enabled.push_back(GetTagName());
        return g_plan->refuse.count(GetTagName()) == 0;
    }
};

// A cell that adds nothing to traces and records nothing in the plan, so cells are missing from
// the enabled and processed lists even when they are visited.
class PlanCell : public C_TagCell
{
public:
    using C_TagCell::C_TagCell;
    void FillCellTrace(CSmartPtr<XMLTraceGen::CCell>&) override {}
};

C_Tag* Factory(const Element* element, C_GlobalContext& global, C_SessionContext& session,
               C_PermanentSessionContext& permanent, C_CellContext& cell, C_NavigationHistory& history,
               C_JumpToHandler& jumpTo)
{
    std::string name;
    // A son without markup keeps an empty name, which a test can list in failOn like any other.
    if (element->m_pMarkup)
        element->m_pMarkup->RetrBString(name);
    // Noted before the failure check, so the name that stops a load is the last one in the list.
    g_plan->asked.push_back(name);
    const velcore_test::Contexts& c = *g_plan->contexts;
    g_plan->sixReferencesMatch = g_plan->sixReferencesMatch && &global == &c.global && &session == &c.session &&
                                 &permanent == &c.permanent && &cell == &c.cell && &history == &c.history &&
                                 &jumpTo == &c.jumpTo;
    if (g_plan->failOn.count(name))
        return nullptr;
    C_ExecutionEnvironment env(global, session, permanent, cell, history, jumpTo);
    // Matches the prefix only, so CELL, CELL1 and CELL2 all become cells and can be told apart by
    // name.
    if (name.rfind("CELL", 0) == 0)
        return new PlanCell(env, name);
    C_Tag* tag = new PlanTag(env, name);
    // An unplanned name gets type 0 from the map.
    tag->SetTagType(static_cast<VELX_TAGTYPE>(g_plan->types[name]));
    return tag;
}

class TagTest : public ::testing::Test
{
protected:
    // The contexts are declared before root because root is built from their environment, and they
    // are destroyed after it.
    TagTest() : root(contexts.env, "ROOT"), log(velcore_test::CapturingChannel::Install())
    {
        plan.contexts = &contexts;
        g_plan = &plan;
    }
    ~TagTest() override { g_plan = nullptr; }

    static std::vector<std::string> Names(C_Tag& tag)
    {
        std::vector<std::string> names;
        for (C_Tag* son : tag)
            names.push_back(son->GetTagName());
        return names;
    }

    velcore_test::Contexts contexts;
    Plan plan;
    PlanTag root;
    velcore_test::CapturingChannel::Ptr log;
};

TEST_F(TagTest, LoadBuildsTheTagsInElementOrderOverTheSameContexts)
{
    TextElement element("ROOT");
    TextElement* a = element.Add("A");
    a->Add("A1");
    a->Add("A2");
    element.Add("B");

    EXPECT_EQ(root.Load(&element, &Factory), 0);
    // The order is depth first: both sons of A are requested before B.
    EXPECT_EQ(plan.asked, (std::vector<std::string>{"A", "A1", "A2", "B"}));
    EXPECT_TRUE(plan.sixReferencesMatch);
    ASSERT_EQ(Names(root), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Names(*root[0]), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(&root[0]->GetExecEnv().GetNavigationHistory(), &contexts.history);
    EXPECT_TRUE(log->Texts().empty());
}

TEST_F(TagTest, AFactoryFailureStopsTheLoadAtThatSonAndIsLoggedTwice)
{
    struct Case
    {
        std::vector<const char*> sons; // null: a son without markup
        std::string failOn;
        std::vector<std::string> asked;
        std::vector<std::string> kept;
        std::string message;
    };
    const std::string tail = " load failed: Out of memory or class not found !";
    const std::vector<Case> cases = {
        {{"A", "B", "C"}, "B", {"A", "B"}, {"A"}, "Tag B" + tail},
        {{"A", nullptr, "C"}, "", {"A", ""}, {"A"}, "Tag " + tail},
    };
    for (const Case& c : cases)
    {
        velcore_test::Contexts contexts;
        // Assigning to the same object clears the previous case and keeps g_plan valid, since it
        // points at this member.
        plan = Plan();
        // The local contexts hide the fixture's, and the tag below is built on them, so the plan
        // has to follow.
        plan.contexts = &contexts;
        // In the second case this is the empty name, which matches the son that has no markup.
        plan.failOn = {c.failOn};
        log->Clear();
        TextElement element("ROOT");
        for (const char* son : c.sons)
            element.Add(son);
        PlanTag tag(contexts.env, "ROOT");
        tag.SetRetCode(0x10);

        // The failure adds 0x80 to the preset 0x10, which gives 0x90; the code from before the
        // load is not lost.
        EXPECT_EQ(tag.Load(&element, &Factory), 0x90);
        EXPECT_EQ(tag.GetRetCode(), 0x90);
        // The sons before the failure are kept and C is never requested.
        EXPECT_EQ(plan.asked, c.asked);
        EXPECT_EQ(Names(tag), c.kept);
        EXPECT_EQ(log->TextsFrom(""), std::vector<std::string>{c.message});
        EXPECT_EQ(log->TextsFrom("C_Trace_Alert"), std::vector<std::string>{c.message});
    }
}

TEST_F(TagTest, AFailureBelowASonMarksEveryFatherButTheirBrothersStillLoad)
{
    TextElement element("ROOT");
    element.Add("A")->Add("A1");
    element.Add("B");
    plan.failOn = {"A1"};

    // The 0x80 from A1's failure reaches A and then ROOT, yet only A's own list of sons is cut
    // short; B is loaded as usual.
    EXPECT_EQ(root.Load(&element, &Factory), 0x80);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(root[0]->GetRetCode(), 0x80);
    EXPECT_TRUE(root[0]->empty());
}

TEST_F(TagTest, LoadWithoutElementOrFactoryOrSons)
{
    TextElement element("ROOT");
    TextElement childless("LEAF");
    element.Add("A");
    struct Case
    {
        const Element* element;
        C_Tag::TagFactory factory;
        int result;
        int code;
    };
    // Without an element or factory the result is a plain 1, while the tag's code gains that bit:
    // 0x10 becomes 0x11. An element without sons is no error and returns the unchanged code 0x10.
    for (const Case& c : {Case{nullptr, &Factory, 1, 0x11}, Case{&element, nullptr, 1, 0x11},
                          Case{&childless, &Factory, 0x10, 0x10}})
    {
        PlanTag tag(contexts.env, "T");
        tag.SetRetCode(0x10);
        EXPECT_EQ(tag.Load(c.element, c.factory), c.result);
        EXPECT_EQ(tag.GetRetCode(), c.code);
        EXPECT_TRUE(tag.empty());
    }
    EXPECT_TRUE(plan.asked.empty());
    EXPECT_TRUE(log->Texts().empty());
}

TEST_F(TagTest, SonLookupsSearchByNameFromTheLastAndByIndexFromOne)
{
    TextElement element("ROOT");
    for (const char* name : {"X", "Y", "X"})
        element.Add(name);
    ASSERT_EQ(root.Load(&element, &Factory), 0);
    C_Tag* first = root[0];
    C_Tag* second = root[1];
    C_Tag* third = root[2];

    struct Case
    {
        const char* lookup;
        C_Tag* got;
        C_Tag* expected;
    };
    for (const Case& c : {
             // With a name alone, GetPSonX counts matches from the end, and 0 and 1 both mean the
             // last one, so X with 2 gives the first son. With an index alone it counts from 1 at
             // the front. GetPSon with both wants the son at that position to have that name: X at
             // 2 gives null because Y is there.
             Case{"GetPSon(X)", root.GetPSon("X"), third},
             Case{"GetPSon(Z)", root.GetPSon("Z"), nullptr},
             Case{"GetPSonX(X, 0)", root.GetPSonX("X", 0), third},
             Case{"GetPSonX(X, 1)", root.GetPSonX("X", 1), third},
             Case{"GetPSonX(X, 2)", root.GetPSonX("X", 2), first},
             Case{"GetPSonX(X, 3)", root.GetPSonX("X", 3), nullptr},
             Case{"GetPSonX(0)", root.GetPSonX(0u), nullptr},
             Case{"GetPSonX(1)", root.GetPSonX(1u), first},
             Case{"GetPSonX(3)", root.GetPSonX(3u), third},
             Case{"GetPSonX(4)", root.GetPSonX(4u), nullptr},
             Case{"GetPSon(Y, 2)", root.GetPSon("Y", 2u), second},
             Case{"GetPSon(X, 2)", root.GetPSon("X", 2u), nullptr},
             Case{"GetPSon(Y, 0)", root.GetPSon("Y", 0u), nullptr},
             Case{"GetPSon(Y, 4)", root.GetPSon("Y", 4u), nullptr},
         })
        EXPECT_EQ(c.got, c.expected) << c.lookup;
    EXPECT_TRUE(root == root);
    // Both are named X, so equality must not rest on the name.
    EXPECT_FALSE(*first == *third);
}

// ROOT -> P -> CELL1 -> Q -> R
//                    -> CELL2 -> S
//      -> T
TEST_F(TagTest, PreProcessGivesEveryTagTheNearestCellAbove)
{
    TextElement element("ROOT");
    TextElement* cell1 = element.Add("P")->Add("CELL1");
    cell1->Add("Q")->Add("R");
    // Added to CELL1 and not to Q, because Add returns the new element and the chain above went on
    // from Q to R.
    cell1->Add("CELL2")->Add("S");
    element.Add("T");
    ASSERT_EQ(root.Load(&element, &Factory), 0);
    C_Tag* p = root[0];
    C_Tag* c1 = (*p)[0];
    C_Tag* q = (*c1)[0];
    C_Tag* c2 = (*c1)[1];
    ASSERT_EQ(c1->GetTagType(), VELX_TAGTYPE_CELL);

    bool ok = true;
    root.PreProcess(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p->GetCellParent(), nullptr);
    EXPECT_EQ(root[1]->GetCellParent(), nullptr);
    // A cell is not its own parent: CELL1 has none, while CELL2 below it gets CELL1.
    EXPECT_EQ(c1->GetCellParent(), nullptr);
    EXPECT_EQ(q->GetCellParent(), c1);
    EXPECT_EQ((*q)[0]->GetCellParent(), c1);
    EXPECT_EQ(c2->GetCellParent(), c1);
    EXPECT_EQ((*c2)[0]->GetCellParent(), c2);
    // Sons are asked before their father, so R comes before Q and ROOT is last.
    EXPECT_EQ(plan.enabled, (std::vector<std::string>{"R", "Q", "S", "P", "T", "ROOT"}))
        << "cells answer with the base EnableProcess";
}

TEST_F(TagTest, AfterARefusalNoFurtherTagIsAskedButCellParentsAreStillSet)
{
    TextElement element("ROOT");
    element.Add("A");
    element.Add("CELL")->Add("B")->Add("C");
    ASSERT_EQ(root.Load(&element, &Factory), 0);
    plan.refuse = {"A"};

    bool ok = true;
    root.PreProcess(ok);
    EXPECT_FALSE(ok);
    // A is the first tag asked, as sons come before fathers, and its refusal silences the rest,
    // ROOT included.
    EXPECT_EQ(plan.enabled, std::vector<std::string>{"A"});
    C_Tag* cell = root[1];
    EXPECT_EQ((*cell)[0]->GetCellParent(), cell);
    EXPECT_EQ((*(*cell)[0])[0]->GetCellParent(), cell);

    bool alreadyRefused = false;
    root.PreProcess(alreadyRefused);
    EXPECT_FALSE(alreadyRefused);
    // The one entry is left from the first pass, since the list was not cleared.
    EXPECT_EQ(plan.enabled.size(), 1u) << "an ok that starts false asks nobody";
}

TEST_F(TagTest, ProcessRunsTheSonsOfType0And1AndGathersTheirCodes)
{
    TextElement element("ROOT");
    element.Add("T0")->Add("T0_SON");
    element.Add("T1");
    element.Add("T2")->Add("T2_SON");
    plan.types = {{"T1", 1}, {"T2", 2}};
    // Each tag has a bit of its own, so the gathered code shows exactly which tags contributed.
    plan.codes = {{"T0", 0x2}, {"T0_SON", 0x100}, {"T1", 0x4}, {"T2", 0x8}, {"T2_SON", 0x200}};
    ASSERT_EQ(root.Load(&element, &Factory), 0);

    // The qualified call skips PlanTag's override, so ROOT itself does not appear in the processed
    // list.
    root.C_Tag::Process(nullptr);
    EXPECT_EQ(plan.processed, (std::vector<std::string>{"T0", "T0_SON", "T1"}));
    // 0x2, 0x100 and 0x4 combine to 0x106. The grandson's 0x100 arrives through T0, and the bits
    // 0x8 and 0x200 are missing because T2 is skipped together with its son.
    EXPECT_EQ(root.GetRetCode(), 0x106);
    EXPECT_EQ(root[2]->GetRetCode(), 0);
}

} // namespace
