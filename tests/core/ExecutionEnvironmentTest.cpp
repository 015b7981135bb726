// SPDX-License-Identifier: BSL-1.0
#include "mmi/DisplayDouble.h"
#include "support/ContextFixture.h"

#include <velcore/C_NewThreadHistoryItem.h>

#include <VelCtxt/C_CommChannelSwitcher.h>
#include <VelSssPrx/C_SessionManagerMediator.h>

#include <Poco/Delegate.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace velcore_test;
using Arg = C_MMIHandlerMessageArg;

// Adds the visible items first, so the hidden ones are the most recent entries. The items are
// handed to the history as raw pointers and are not deleted by the tests.
void AddItems(C_NavigationHistory& history, unsigned int visible, unsigned int hidden = 0)
{
    for (unsigned int i = 0; i < visible; ++i)
        history.AddItem(new C_NavHistoryItem());
    for (unsigned int i = 0; i < hidden; ++i)
        history.AddItem(new C_NewThreadHistoryItem("hidden"));
}

TEST(ExecutionEnvironment, PreviousNodeDependsOnTreeTypeCellAndVisibleItems)
{
    struct Case
    {
        T_E_TreeType m_eTreeType;
        bool m_bNode;
        unsigned int m_uiVisible;
        bool m_bExpected;
    };
    // With the cell on a node, a diagnostic tree needs two visible items: one gives false, two
    // give true. With no node, or in a procedure tree, a single one is enough.
    const Case cases[] = {
        {E_TREETYPE_DIAGNOSTIC, true, 0, false},  {E_TREETYPE_DIAGNOSTIC, true, 1, false},
        {E_TREETYPE_DIAGNOSTIC, true, 2, true},   {E_TREETYPE_DIAGNOSTIC, false, 0, false},
        {E_TREETYPE_DIAGNOSTIC, false, 1, true},  {E_TREETYPE_PROCEDURE, true, 0, false},
        {E_TREETYPE_PROCEDURE, true, 1, true},    {E_TREETYPE_SERVICE, false, 1, true},
    };
    for (const Case& c : cases)
    {
        // A critical tree does not change whether a valid previous node exists; it only switches
        // off the navigation back to it. Both answers are therefore checked for each case.
        for (bool critical : {false, true})
        {
            Contexts contexts;
            contexts.session.SetCurrentTreeType(c.m_eTreeType);
            contexts.session.SetCurrentTreeCritical(critical);
            contexts.cell.SetNode(c.m_bNode);
            // Hidden items never count.
            AddItems(contexts.history, c.m_uiVisible, 2);
            // Names the combination in the failure text, since all the cases share the same two
            // expectations.
            const std::string label = "type " + std::to_string(c.m_eTreeType) + (c.m_bNode ? " node " : " cell ") +
                                      std::to_string(c.m_uiVisible) + (critical ? " critical" : "");
            EXPECT_EQ(contexts.env.hasAValidPreviousNode(), c.m_bExpected) << label;
            EXPECT_EQ(contexts.env.BackNavigationToPreviousNodeEnabled(), c.m_bExpected && !critical) << label;
        }
    }
}

TEST(ExecutionEnvironment, DecisionsGoToTheHandlerWithTheContextsOfTheBundle)
{
    using Decision = std::function<bool(C_ExecutionEnvironment&)>;
    // Wraps calls with different parameters in one signature, so a single loop can check that each
    // of them obeys the critical flag.
    const std::pair<const char*, Decision> decisions[] = {
        {"quit", [](C_ExecutionEnvironment& env) { return env.onQuit_confirm(); }},
        {"back", [](C_ExecutionEnvironment& env) { return env.onBack_try(); }},
        {"escape", [](C_ExecutionEnvironment& env) { return env.onEscape_try(); }},
        {"history", [](C_ExecutionEnvironment& env) { return env.onHistory_try(0); }},
        {"back-jump", [](C_ExecutionEnvironment& env) {
             // Starts at a value that is no index in a history of two items. The call must set it
             // to 1, and as this runs for both values of critical, it must do so even when the
             // jump is refused.
             int index = 42;
             const bool result = env.onBackJump_try(index, false);
             EXPECT_EQ(index, 1);
             return result;
         }},
    };
    for (const auto& decision : decisions)
    {
        for (bool critical : {false, true})
        {
            Contexts contexts("S7", "VIEW7");
            contexts.session.SetCurrentTreeCritical(critical);
            AddItems(contexts.history, 2);
            contexts.history.GetItem(1)->NavText = "entry";
            contexts.history.GetItem(1)->NavLabel.SetImageName("image");
            // Created anew for each round, because the number of messages below is counted per
            // decision.
            DisplayDouble display;
            // Each decision says yes in a normal tree, without any message, and no in a critical
            // one, with exactly one. That message must carry the view and session names given to
            // this bundle.
            EXPECT_EQ(decision.second(contexts.env), !critical) << decision.first;
            const std::vector<ShownMessage> messages = display.Messages();
            ASSERT_EQ(messages.size(), critical ? 1u : 0u) << decision.first;
            if (critical)
            {
                EXPECT_EQ(messages[0].m_sMessage, "@P102-ENGINE");
                EXPECT_EQ(messages[0].m_sView, "VIEW7");
                EXPECT_EQ(messages[0].m_sSessionName, "S7");
            }
        }
    }
}

TEST(ExecutionEnvironment, QuitConfirmationReadsTheOptionsOfThePermanentContext)
{
    Contexts contexts;
    contexts.permanent.GetSessionData().setConfirmOnQuit(true);
    DisplayDouble display;
    // Used up in order: Cancel makes the first call return false, OK makes the second return true.
    // Both calls ask, so two messages are recorded.
    display.QueueAnswers({Arg::E_POPUP_BUTTON_CANCEL, Arg::E_POPUP_BUTTON_OK});
    EXPECT_FALSE(contexts.env.onQuit_confirm());
    EXPECT_TRUE(contexts.env.onQuit_confirm());
    ASSERT_EQ(display.Messages().size(), 2u);
    EXPECT_EQ(display.Messages()[1].m_sMessage, "@P32-ENGINE");
    EXPECT_EQ(display.Messages()[1].m_sView, "MAIN");
}

TEST(ExecutionEnvironment, ExceptionsOfTheDisplayLayerPassThrough)
{
    using Throwing = void (*)(const void*, C_MMIHandlerMessageArg&);
    // Converted to a plain function pointer, the form that Poco::delegate takes for a free
    // function with a sender argument.
    const Throwing throwing = [](const void*, C_MMIHandlerMessageArg&) { throw std::runtime_error("display"); };
    // The event is static, so this handler stays registered beyond the test unless it is removed
    // at the end. Removal works with a new delegate, as Poco compares the function it refers to.
    C_MMIHandler::s_MessageToMMI += Poco::delegate(throwing);
    Contexts contexts;
    // A critical tree makes onBack_try show a message, and that is what raises the event and
    // reaches the throwing handler.
    contexts.session.SetCurrentTreeCritical(true);
    EXPECT_THROW(contexts.env.onBack_try(), std::runtime_error);
    C_MMIHandler::s_MessageToMMI -= Poco::delegate(throwing);
}

TEST(ExecutionEnvironment, QuitStartSetsTheApplicationFlagOnlyOnGlobalQuit)
{
    for (bool global : {false, true})
    {
        Contexts contexts;
        contexts.permanent.GetSessionData().setGlobalQuit(global);
        contexts.env.onQuit_startProcess();
        // The flag of the session is set in both rounds; only the application's flag depends on
        // the global option.
        EXPECT_TRUE(contexts.permanent.GetSessionData().getDynData_QuitFlag());
        EXPECT_EQ(contexts.global.GetAppQuitFlag(), global);
    }
}

TEST(ExecutionEnvironment, CurrentEcuPassesThroughTheChannelSwitcher)
{
    Contexts contexts;
    contexts.env.SetCurrentECUId(C_ECUId("ECU_A"), "text");
    EXPECT_EQ(contexts.env.GetCurrentECUId().GetECUName(), "ECU_A");
    // Compares addresses: the environment must return the switcher's own object, not an equal
    // copy.
    EXPECT_EQ(&contexts.env.GetCurrentECUId(),
              &C_CommChannelSwitcher::GetCurrentECUId(contexts.permanent, contexts.global));
    EXPECT_EQ(C_CommChannelSwitcher::GetCurrentECUText(contexts.permanent), "text");
}

TEST(ExecutionEnvironment, CopiesReferToTheSameObjects)
{
    Contexts contexts;
    C_ExecutionEnvironment copy(contexts.env);
    // Added through the copy and counted through the original, which shows that copying the
    // environment does not copy the history.
    copy.GetNavigationHistory().AddItem(new C_NavHistoryItem());
    EXPECT_EQ(contexts.env.GetNavigationHistory().GetItemCount(), 1u);
    EXPECT_EQ(&copy.GetGlobalContext(), &contexts.global);
    EXPECT_EQ(&copy.GetSessionContext(), &contexts.session);
    EXPECT_EQ(&copy.GetPermanentSessionContext(), &contexts.permanent);
    EXPECT_EQ(&copy.GetCellContext(), &contexts.cell);
    EXPECT_EQ(&copy.GetJumpToHundler(), &contexts.jumpTo);
    // Selects the const overload, which must lead to the same history object.
    const C_ExecutionEnvironment& constant = copy;
    EXPECT_EQ(&constant.GetNavigationHistory(), &contexts.history);
}

} // namespace
