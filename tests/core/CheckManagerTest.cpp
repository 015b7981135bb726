// SPDX-License-Identifier: BSL-1.0
#include "support/ContextFixture.h"

#include <velcore/C_CheckManager.h>

#include <VelMMIMngr/C_MMIManager.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Attributes = std::map<std::string, std::string>;

// The platform pop-ups shown through the MMI manager.
struct PlatformPopup
{
    // The view is kept by name, so no reference to the C_ViewData outlives the call.
    std::string m_sView;
    std::string m_sTitle;
    std::string m_sMessage;
    // Kept as a plain int, like the style below, so that the checks can compare with bare numbers.
    int m_iButtons;
    std::string m_sSessionName;
    int m_iStyle;
};

// Records the last arguments the callbacks received.
C_ExecutionEnvironment* g_pSeenEnv = nullptr;
// Global because the callbacks are plain functions and have no object to store their arguments in.
std::string g_sSeenName;
Attributes g_mSeenAttributes;

bool Filter(C_ExecutionEnvironment& env)
{
    g_pSeenEnv = &env;
    return true;
}

// Answers 7, and TagCheck 9, rather than 0 or 1, so a manager that reduced the answer to yes or no
// would be noticed.
int OpCheck(C_ExecutionEnvironment& env, const std::string& operation)
{
    g_pSeenEnv = &env;
    g_sSeenName = operation;
    return 7;
}

int TagCheck(C_ExecutionEnvironment& env, const std::string& tag, const Attributes& attributes)
{
    g_pSeenEnv = &env;
    g_sSeenName = tag;
    g_mSeenAttributes = attributes;
    return 9;
}

// The check manager and the MMI manager are singletons, so what one test registers would still be
// there in the next. Clearing the callbacks both before and after each test keeps the tests
// independent of their order.
class CheckManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        // Catches the pop-ups in the fixture's list instead of showing them. The function captures
        // this, so TearDown has to unregister it before the fixture is destroyed.
        C_MMIManager::GetInstance().SetDisplayFunction(
            [this](const C_ViewData& view, const std::string& title, const std::string& message,
                   E_MMI_POPUP_BUTTONS buttons, const std::string& session, C_MMIManager::E_MMIWindowStyle style) {
                popups.push_back(PlatformPopup{view.getName(), title, message, buttons, session, style});
                return E_MMI_POPUP_BUTTON_OK;
            });
    }

    void TearDown() override
    {
        Reset();
        C_MMIManager::GetInstance().SetDisplayFunction(nullptr);
    }

    static void Reset()
    {
        C_CheckManager& checks = C_CheckManager::GetInstance();
        checks.SetOpFilterCallback(nullptr);
        checks.SetIsOpAllowedCallback(nullptr);
        checks.SetIsTagAllowedCallback(nullptr);
    }

    // The ASSERT leaves only this helper when the count is wrong, which skips the details but lets
    // the calling test go on. The expected view and session are the names the contexts member was
    // built with.
    void ExpectRefusalPopups(std::size_t count)
    {
        ASSERT_EQ(popups.size(), count);
        for (const PlatformPopup& popup : popups)
        {
            EXPECT_EQ(popup.m_sView, "VIEW3");
            EXPECT_EQ(popup.m_sTitle, "");
            EXPECT_EQ(popup.m_sMessage, "@P131-ENGINE");
            EXPECT_EQ(popup.m_iButtons, 0);
            EXPECT_EQ(popup.m_sSessionName, "S3");
            EXPECT_EQ(popup.m_iStyle, 3);
        }
    }

    C_CheckManager& checks = C_CheckManager::GetInstance();
    velcore_test::Contexts contexts{"S3", "VIEW3"};
    std::vector<PlatformPopup> popups;
};

TEST_F(CheckManager, WithoutCallbacksFilterSaysNoAndChecksRefuseWithAPopupEach)
{
    // The filter refuses silently: three calls are made here, but only the two checks show a
    // pop-up.
    EXPECT_FALSE(checks.OperationFilter(contexts.env));
    EXPECT_EQ(checks.IsOpAllowed(contexts.env, "op"), 0);
    EXPECT_EQ(checks.IsTagAllowed(contexts.env, "TAG", {{"a", "1"}}), 0);
    ExpectRefusalPopups(2);
}

TEST_F(CheckManager, RegisteredCallbacksAnswerUnchangedWithoutPopup)
{
    checks.SetOpFilterCallback(&Filter);
    checks.SetIsOpAllowedCallback(&OpCheck);
    checks.SetIsTagAllowedCallback(&TagCheck);

    // Cleared before each call, so a pointer left by an earlier callback cannot satisfy the
    // comparison.
    g_pSeenEnv = nullptr;
    EXPECT_TRUE(checks.OperationFilter(contexts.env));
    EXPECT_EQ(g_pSeenEnv, &contexts.env);

    g_pSeenEnv = nullptr;
    EXPECT_EQ(checks.IsOpAllowed(contexts.env, "operation"), 7);
    EXPECT_EQ(g_pSeenEnv, &contexts.env);
    EXPECT_EQ(g_sSeenName, "operation");

    // Includes an attribute with an empty value, which must reach the callback instead of being
    // dropped.
    const Attributes attributes = {{"name", "value"}, {"other", ""}};
    g_pSeenEnv = nullptr;
    EXPECT_EQ(checks.IsTagAllowed(contexts.env, "CELL", attributes), 9);
    EXPECT_EQ(g_pSeenEnv, &contexts.env);
    EXPECT_EQ(g_sSeenName, "CELL");
    EXPECT_EQ(g_mSeenAttributes, attributes);
    EXPECT_TRUE(popups.empty());

    // A copy answers through the same callbacks.
    C_CheckManager copy(checks);
    // 7 can only come from OpCheck, since the default answer is 0.
    EXPECT_EQ(copy.IsOpAllowed(contexts.env, "operation"), 7);
    EXPECT_TRUE(popups.empty());
}

TEST_F(CheckManager, RemovingACallbackBringsTheDefaultBack)
{
    checks.SetOpFilterCallback(&Filter);
    checks.SetIsOpAllowedCallback(&OpCheck);
    checks.SetIsTagAllowedCallback(&TagCheck);
    // Passing null unregisters. The callbacks are set first so that the defaults seen below are
    // restored ones, not merely those of a manager that was never given any.
    checks.SetOpFilterCallback(nullptr);
    checks.SetIsOpAllowedCallback(nullptr);
    checks.SetIsTagAllowedCallback(nullptr);
    EXPECT_FALSE(checks.OperationFilter(contexts.env));
    EXPECT_EQ(checks.IsOpAllowed(contexts.env, "operation"), 0);
    EXPECT_EQ(checks.IsTagAllowed(contexts.env, "CELL", {}), 0);
    ExpectRefusalPopups(2);
}

} // namespace
