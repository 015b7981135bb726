// SPDX-License-Identifier: BSL-1.0
#include "mmi/DisplayDouble.h"
#include "mmi/HistoryBuilder.h"

#include <velcore/C_ApplicationWatcher.h>
#include <velcore/C_MMIHandler.h>

#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_SessionContext.h>
#include <VelCtxt/C_SessionData.h>
#include <VelSssPrx/C_SessionManagerMediator.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace velcore_test;
using Arg = C_MMIHandlerMessageArg;
using Names = std::vector<std::string>;

// Drives the quit, back, escape, history and back-jump decisions of C_MMIHandler and compares
// their result, the pop-ups shown and the chosen index with what is expected. A test prepares the
// session, its data or a history, creates a DisplayDouble with its answers, and calls the handler,
// whose pop-up events reach the display through static events. Each table row has its own display,
// so pop-ups of earlier rows are not counted. Where no display exists, the tests show what an
// unanswered pop-up leads to.
const Button k_eYes = Arg::E_POPUP_BUTTON_OK;
// Cancel is also what a message argument holds before it is answered.
const Button k_eNo = Arg::E_POPUP_BUTTON_CANCEL;

// Title, message and buttons of a pop-up.
struct Popup
{
    std::string m_sTitle;
    std::string m_sMessage;
    int m_iButtons;
    bool operator==(const Popup& other) const
    {
        return m_sTitle == other.m_sTitle && m_sMessage == other.m_sMessage && m_iButtons == other.m_iButtons;
    }
};

// Lets gtest print readable pop-ups when two lists differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Popup& popup)
{
    return out << "{" << popup.m_sTitle << ", " << popup.m_sMessage << ", " << popup.m_iButtons << "}";
}

const Popup k_oConfirmQuit{"@P31-ENGINE", "@P32-ENGINE", 2};
const Popup k_oCritical{"@P31-ENGINE", "@P102-ENGINE", 0};

class MMIHandlerDecision : public ::testing::Test
{
protected:
    // The mediator is one instance for the whole process, so it is cleared on both sides of a
    // test. Otherwise a session such as S2 below would still be known to the next one.
    void SetUp() override { C_SessionManagerMediator::GetInstance().Clear(); }
    void TearDown() override { C_SessionManagerMediator::GetInstance().Clear(); }

    // The pop-ups shown, after checking what every pop-up of the handler
    // shares: sender, view, session and style.
    std::vector<Popup> Shown(const DisplayDouble& display) const
    {
        // Calling this is a check in itself: each recorded message has its shared fields compared,
        // and only the parts that vary are returned.
        std::vector<Popup> popups;
        for (const ShownMessage& message : display.Messages())
        {
            EXPECT_EQ(message.m_pSender, &handler);
            EXPECT_EQ(message.m_sView, "MAIN");
            EXPECT_EQ(message.m_sSessionName, "S1");
            EXPECT_EQ(message.m_iStyle, 1);
            popups.push_back(Popup{message.m_sTitle, message.m_sMessage, message.m_iButtons});
        }
        return popups;
    }

    // Its address is the sender expected in each pop-up and list.
    C_MMIHandler handler;
    C_SessionContext session{"S1"};
    C_SessionData sessionData;
    C_ViewData view{"MAIN"};
};

TEST_F(MMIHandlerDecision, QuitAsksWhenConfiguredAndRefusesOnACriticalTree)
{
    struct Case
    {
        const char* m_sName;
        bool m_bConfirm;
        bool m_bCritical;
        Button m_eAnswer;
        bool m_bExpected;
        std::vector<Popup> m_vPopups;
    };
    // The question comes first and the critical tree second. Declining on a critical tree
    // therefore shows one pop-up, while confirming there shows both and still returns false.
    const Case cases[] = {
        {"no option", false, false, k_eYes, true, {}},
        {"confirmed", true, false, k_eYes, true, {k_oConfirmQuit}},
        {"declined", true, false, k_eNo, false, {k_oConfirmQuit}},
        {"declined on a critical tree", true, true, k_eNo, false, {k_oConfirmQuit}},
        {"confirmed on a critical tree", true, true, k_eYes, false, {k_oConfirmQuit, k_oCritical}},
        {"critical tree", false, true, k_eYes, false, {k_oCritical}},
    };
    for (const Case& c : cases)
    {
        DisplayDouble display;
        // One answer is enough: where two pop-ups show, the question takes it and the critical
        // notice gets the display's default OK.
        display.QueueAnswers({c.m_eAnswer});
        // The session and its data live through all rows, so each row sets both options, false as
        // well as true.
        sessionData.setConfirmOnQuit(c.m_bConfirm);
        session.SetCurrentTreeCritical(c.m_bCritical);
        EXPECT_EQ(handler.onQuit_confirm(session, sessionData, view), c.m_bExpected) << c.m_sName;
        EXPECT_EQ(Shown(display), c.m_vPopups) << c.m_sName;
    }
}

TEST_F(MMIHandlerDecision, QuitConfirmationWithoutDisplayLayerCountsAsDeclined)
{
    sessionData.setConfirmOnQuit(true);
    // No display is subscribed, so nobody answers and the quit is refused. With the option off
    // there is no question, and the quit passes.
    EXPECT_FALSE(handler.onQuit_confirm(session, sessionData, view));
    sessionData.setConfirmOnQuit(false);
    EXPECT_TRUE(handler.onQuit_confirm(session, sessionData, view));
}

TEST_F(MMIHandlerDecision, QuitWithTheLockOptionSkipsAWatcherNotInitialised)
{
    // This program never initialises the watcher.
    ASSERT_FALSE(C_ApplicationWatcher::GetInstance().IsInitialized());
    DisplayDouble display;
    sessionData.setLockQuitOnRunningApp(true);
    EXPECT_TRUE(handler.onQuit_confirm(session, sessionData, view));
    EXPECT_TRUE(display.Messages().empty());
}

TEST_F(MMIHandlerDecision, QuitStartMarksTheApplicationOnlyOnGlobalQuit)
{
    for (bool global : {false, true})
    {
        // New objects for each pass, so that a quit flag set in one cannot show up in the other.
        C_GlobalContext globalContext;
        C_SessionData data;
        data.setGlobalQuit(global);
        handler.onQuit_startProcess(globalContext, data);
        // The flag in the session data is set either way; only the one in the global context
        // depends on the global quit option.
        EXPECT_TRUE(data.getDynData_QuitFlag());
        EXPECT_EQ(globalContext.GetAppQuitFlag(), global);
    }
}

TEST_F(MMIHandlerDecision, MovesWithoutRunningOpenedSessionsOnlyCheckTheTree)
{
    // S2 was opened but has ended: there is nothing to wait for.
    C_SessionManagerMediator::GetInstance().SetSession("S2", C_SessionManagerMediator::E_SESSION_ENDED, "S2", -1);
    C_NavigationHistory history;
    Fill(history, {Screen(), Screen(), Opened("S2")});
    using Move = std::function<bool()>;
    // The lambdas capture by reference, so one table serves both passes of the inner loop and sees
    // the criticality set there.
    const std::pair<const char*, Move> moves[] = {
        {"back", [&] { return handler.onBack_try(session, history, view); }},
        {"escape", [&] { return handler.onEscape_try(session, history, view); }},
        {"history", [&] { return handler.onHistory_try(0, session, history, view); }},
    };
    for (const auto& move : moves)
    {
        for (bool critical : {false, true})
        {
            DisplayDouble display;
            session.SetCurrentTreeCritical(critical);
            EXPECT_EQ(move.second(), !critical) << move.first;
            EXPECT_EQ(Shown(display), critical ? std::vector<Popup>{k_oCritical} : std::vector<Popup>{})
                << move.first;
        }
    }
}

TEST_F(MMIHandlerDecision, BackJumpChoosesItsEntryByCountAndFlag)
{
    // Entries at history indexes 1, 3 and 5, among items that are not entries.
    const std::vector<ItemSpec> all = {Screen(),      Entry("t0", "r0", "i0"), HiddenScreen(),
                                       Entry("t1", "", "i1"), Screen(), Entry("t2", "r2", "")};
    // Each entry puts three strings in the list: text, request and image. An empty one keeps its
    // place, as the request of t1 does, so two entries make 6 strings.
    const Names fullList = {"t0", "r0", "i0", "t1", "", "i1", "t2", "r2", ""};
    struct Case
    {
        int m_iEntries;
        bool m_bFlag;
        int m_iListAnswer;
        bool m_bExpected;
        int m_iExpectedIndex;
        std::size_t m_uiListStrings; // 0: no list shown
    };
    // Without the flag a single entry is taken directly, and two or three open the list. With it a
    // single entry gives nothing, two take the older one without a list, and three open it. For
    // {2, false, 1} the entries lie at 1 and 3, so answer 1 picks t1 and the index becomes 3. The
    // answers -2, -1 and 3 match no entry and give false with index -1.
    const Case cases[] = {
        {0, false, 0, false, -1, 0},
        {0, true, 0, false, -1, 0},
        {1, false, 0, true, 1, 0},
        {1, true, 0, false, -1, 0},
        {2, false, 1, true, 3, 6},
        {2, false, -1, false, -1, 6},
        {2, true, 1, true, 1, 0},
        {3, false, 0, true, 1, 9},
        {3, true, 2, true, 5, 8},
        {3, true, 1, true, 3, 8},
        {3, true, 3, false, -1, 8},
        {3, true, -2, false, -1, 8},
        {3, true, -1, false, -1, 8},
    };
    for (const Case& c : cases)
    {
        // The first entries and what lies before the next one.
        C_NavigationHistory history;
        // Entries lie at odd indexes, so 2 * n items end with the nth entry: 2 entries take items
        // 0 to 3, and 3 take all six. With no entries, one plain screen remains, so the history is
        // not empty.
        const std::size_t items = c.m_iEntries == 0 ? 1 : 2 * static_cast<std::size_t>(c.m_iEntries);
        Fill(history, std::vector<ItemSpec>(all.begin(), all.begin() + static_cast<long>(items)));
        DisplayDouble display;
        display.SetListAnswer(c.m_iListAnswer);
        // No row expects 42, so the rows with -1 prove that the handler writes the index on
        // failure too.
        int index = 42;
        const std::string label = "entries " + std::to_string(c.m_iEntries) + (c.m_bFlag ? " flag" : "") +
                                  " answer " + std::to_string(c.m_iListAnswer);
        EXPECT_EQ(handler.onBackJump_try(session, history, view, index, c.m_bFlag), c.m_bExpected) << label;
        EXPECT_EQ(index, c.m_iExpectedIndex) << label;
        EXPECT_TRUE(display.Messages().empty()) << label;
        const std::vector<ShownList> lists = display.Lists();
        // Ends the test on a wrong count, because lists[0] is read next.
        ASSERT_EQ(lists.size(), c.m_uiListStrings == 0 ? 0u : 1u) << label;
        if (c.m_uiListStrings != 0)
        {
            EXPECT_EQ(lists[0].m_pSender, &handler);
            EXPECT_EQ(lists[0].m_sTitle, "@P88-ENGINE");
            EXPECT_EQ(lists[0].m_sView, "MAIN");
            EXPECT_EQ(lists[0].m_sSessionName, "S1");
            EXPECT_EQ(lists[0].m_vItems, Names(fullList.begin(), fullList.begin() + c.m_uiListStrings)) << label;
        }
    }
}

TEST_F(MMIHandlerDecision, BackJumpWithoutListDelegateOrOnACriticalTree)
{
    C_NavigationHistory history;
    Fill(history, {Entry("t0", "r0", "i0"), Entry("t1", "r1", "i1"), Entry("t2", "r2", "i2")});
    int index = 42;
    // Without a display the list's choice stays at -1, so the jump is refused and the index goes
    // from 42 to -1.
    EXPECT_FALSE(handler.onBackJump_try(session, history, view, index, false));
    EXPECT_EQ(index, -1);

    DisplayDouble display;
    display.SetListAnswer(1);
    session.SetCurrentTreeCritical(true);
    EXPECT_FALSE(handler.onBackJump_try(session, history, view, index, false));
    // The tree is checked after the choice, so the index already holds the chosen entry although
    // the jump was refused. Only the return value tells whether to move. All items here are
    // entries, so list position 1 is also history index 1.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Shown(display), std::vector<Popup>{k_oCritical});
}

} // namespace
