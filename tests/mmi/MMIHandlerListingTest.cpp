// SPDX-License-Identifier: BSL-1.0
#include "mmi/HistoryBuilder.h"

#include <velcore/C_MMIHandler.h>

#include <VelSssPrx/C_SessionManagerMediator.h>

#include <gtest/gtest.h>

namespace {

using namespace velcore_test;
using Names = std::vector<std::string>;

// Checks how C_MMIHandler picks sessions out of a navigation history or a list of names, and how
// it words the wait message about them. The tests build a history or register sessions in the
// mediator, call one handler method and compare the list or text it fills in. The three history
// listings differ in where the walk back from the newest item stops. Mediator and handler come
// from the fixture, and the mediator's contents decide the results of the parent-tree,
// running-session and message tests.
class ExposedHandler : public C_MMIHandler
{
public:
    using C_MMIHandler::buildWaitMessage;
};

class MMIHandlerListing : public ::testing::Test
{
protected:
    // The mediator is a single instance shared across the program, so it is emptied on both sides
    // of a test: sessions left behind would change what a later test finds.
    void SetUp() override { C_SessionManagerMediator::GetInstance().Clear(); }
    void TearDown() override { C_SessionManagerMediator::GetInstance().Clear(); }

    C_SessionManagerMediator& mediator = C_SessionManagerMediator::GetInstance();
    ExposedHandler handler;
};

TEST_F(MMIHandlerListing, SessionsOpenedAfterTheLastVisibleItemNewestFirst)
{
    struct Case
    {
        const char* m_sName;
        std::vector<ItemSpec> m_vHistory;
        Names m_vExpected;
    };
    // Histories are written oldest first, while the expected names are newest first. In the second
    // case the walk takes S1, passes the hidden screen and stops at the visible one, so S0 is not
    // reached.
    const Case cases[] = {
        {"two after the visible", {Screen(), Opened("S1"), Opened("S2")}, {"S2", "S1"}},
        {"stops at the newest visible", {Opened("S0"), Screen(), HiddenScreen(), Opened("S1")}, {"S1"}},
        {"a visible new-thread item stops too", {Opened("S0"), Opened("S1", true), Opened("S2")}, {"S2"}},
        {"no visible item", {Opened("S0"), Opened("S1")}, {"S1", "S0"}},
        {"newest is visible", {Opened("S0"), Screen()}, {}},
        {"empty history", {}, {}},
    };
    for (const Case& c : cases)
    {
        C_NavigationHistory history;
        Fill(history, c.m_vHistory);
        // The old entry shows that the call replaces the list's contents; without it, the cases
        // that expect an empty list could not tell clearing from doing nothing.
        Names sessions = {"stale"};
        handler.listNewThreadItemsBeforeLastVisible(history, sessions);
        EXPECT_EQ(sessions, c.m_vExpected) << c.m_sName;
    }
}

TEST_F(MMIHandlerListing, SessionsOpenedAfterTheParentTreePassOverOtherTrees)
{
    // The 5 registered for CUR is what the screens are matched against. In the first case the walk
    // takes B, passes Screen(7), takes A and stops at Screen(5), which gives B, A.
    mediator.SetSession("CUR", C_SessionManagerMediator::E_SESSION_RUNNING, "", 5);
    struct Case
    {
        const char* m_sName;
        std::vector<ItemSpec> m_vHistory;
        Names m_vExpected;
    };
    const Case cases[] = {
        {"other tree passed over", {Screen(5), Opened("A"), Screen(7), Opened("B")}, {"B", "A"}},
        {"stops at the parent tree", {Opened("Z"), Screen(5), Screen(7), Opened("A")}, {"A"}},
        {"parent tree absent", {Opened("Z"), Screen(7), Opened("A")}, {"A", "Z"}},
        {"parent tree newest", {Opened("Z"), Screen(5)}, {}},
    };
    for (const Case& c : cases)
    {
        C_NavigationHistory history;
        Fill(history, c.m_vHistory);
        Names sessions = {"stale"};
        handler.listNewThreadItemsBeforeLastVisibleParentTree("CUR", history, sessions);
        EXPECT_EQ(sessions, c.m_vExpected) << c.m_sName;
    }
}

TEST_F(MMIHandlerListing, SessionsOpenedAfterAnIndexExcludeThatItem)
{
    C_NavigationHistory history;
    Fill(history, {Opened("A"), Screen(), Opened("B"), Screen(), Opened("C")});
    // Positions are A 0, screen 1, B 2, screen 3, C 4. Index 0 gives C and B, so the visible
    // screens do not stop this listing; index 2 leaves out B itself. Indexes outside the history
    // give an empty list.
    const std::pair<int, Names> cases[] = {
        {-1, {}}, {0, {"C", "B"}}, {1, {"C", "B"}}, {2, {"C"}}, {4, {}}, {5, {}}, {100, {}},
    };
    for (const auto& c : cases)
    {
        Names sessions = {"stale"};
        handler.listNewThreadItemsBeforeIndex(history, c.first, sessions);
        EXPECT_EQ(sessions, c.second) << "index " << c.first;
    }
}

TEST_F(MMIHandlerListing, RunningSessionsAreThoseInStateTwoInOrder)
{
    mediator.SetSession("A", C_SessionManagerMediator::E_SESSION_RUNNING, "", -1);
    mediator.SetSession("B", C_SessionManagerMediator::E_SESSION_ENDED, "", -1);
    mediator.SetSession("C", C_SessionManagerMediator::E_SESSION_RUNNING, "", -1);
    mediator.SetSession("D", C_SessionManagerMediator::E_SESSION_CREATED, "", -1);
    // The result keeps the order of the names passed in, not the order of registration: C, B, A, D
    // gives C, A. A name that the mediator does not know is dropped like an ended session.
    const std::pair<Names, Names> cases[] = {
        {{"C", "B", "A", "D", "unknown"}, {"C", "A"}},
        {{"B", "D", "unknown"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases)
    {
        Names running = {"stale"};
        handler.searchRunningSessions("CUR", c.first, running);
        EXPECT_EQ(running, c.second);
    }
}

TEST_F(MMIHandlerListing, WaitMessageNamesTheLabelledSessionsInMarkup)
{
    mediator.SetSession("A", C_SessionManagerMediator::E_SESSION_RUNNING, "Label A", -1);
    mediator.SetSession("B", C_SessionManagerMediator::E_SESSION_RUNNING, "Label B", -1);
    // N runs but has an empty label, so it gets no line in the message. When no labelled session
    // remains, the text is the same as for an empty list, with P74 in place of P75.
    mediator.SetSession("N", C_SessionManagerMediator::E_SESSION_RUNNING, "", -1);
    // Raw strings: every backslash is one plain character.
    const std::pair<Names, std::string> cases[] = {
        {{"A", "B"}, R"(@P72-ENGINE@\n@P75-ENGINE@\n@T-@\+Label A@\n@T-@\+Label B@\n@P73-ENGINE)"},
        {{"A", "N", "B"}, R"(@P72-ENGINE@\n@P75-ENGINE@\n@T-@\+Label A@\n@T-@\+Label B@\n@P73-ENGINE)"},
        {{"N", "B"}, R"(@P72-ENGINE@\n@P75-ENGINE@\n@T-@\+Label B@\n@P73-ENGINE)"},
        {{"N", "unknown"}, R"(@P72-ENGINE@\n@P74-ENGINE@\n@P73-ENGINE)"},
        {{}, R"(@P72-ENGINE@\n@P74-ENGINE@\n@P73-ENGINE)"},
    };
    for (const auto& c : cases)
    {
        std::string message = "stale";
        handler.buildWaitMessage("CUR", c.first, message);
        EXPECT_EQ(message, c.second);
        // The line separators must stay as a backslash followed by the letter n; a real line feed
        // would mean the markup had been converted too early.
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

} // namespace
