// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_MMIHandlerMessageArg.h>
#include <velcore/C_MMIHandlerPopupListArg.h>
#include <velcore/C_MMIHandlerReleaseMessageArg.h>

#include <gtest/gtest.h>

namespace {

using Arg = C_MMIHandlerMessageArg;

// Checks that the message, list and release arguments keep what they were built with, start
// without an answer or choice, and pass their fields on through copy construction and assignment.
// ExpectMessage compares a message argument field by field and is used for the original, the copy
// and the assigned one. The targets of the assignments are built with other values first, so a
// field that assignment forgot would show.
void ExpectMessage(Arg& arg, const std::string& view, int windowId, const std::string& title,
                   const std::string& message, Arg::E_POPUP_BUTTONS buttons, const std::string& session,
                   Arg::E_POPUP_BUTTON answer)
{
    EXPECT_EQ(arg.getView().getName(), view);
    EXPECT_EQ(arg.getView().getDynData_WindowID(), windowId);
    EXPECT_EQ(arg.getTitle(), title);
    EXPECT_EQ(arg.getMessage(), message);
    EXPECT_EQ(arg.getButtons(), buttons);
    EXPECT_EQ(arg.getSessionName(), session);
    EXPECT_EQ(arg.getPopupStyle(), Arg::E_POPUP_STYLE_DEFAULT);
    EXPECT_EQ(arg.getRetButton(), answer);
}

TEST(MMIEventArgs, MessageStartsUnansweredAndCopiesCarryEveryField)
{
    Arg original(C_ViewData("MAIN", 7), "title", "text", Arg::E_POPUP_BUTTONS_YES_NO, "S1",
                 Arg::E_POPUP_STYLE_DEFAULT);
    // The answer is CANCEL until someone sets it, so a question that nobody handles reads as
    // declined.
    ExpectMessage(original, "MAIN", 7, "title", "text", Arg::E_POPUP_BUTTONS_YES_NO, "S1", Arg::E_POPUP_BUTTON_CANCEL);

    // Moves the answer away from its starting value. Otherwise a copy that reset it to CANCEL
    // would look the same as one that carried it.
    original.setRetButton(Arg::E_POPUP_BUTTON_OK);
    Arg copy(original);
    ExpectMessage(copy, "MAIN", 7, "title", "text", Arg::E_POPUP_BUTTONS_YES_NO, "S1", Arg::E_POPUP_BUTTON_OK);

    Arg assigned(C_ViewData("OTHER"), "", "", Arg::E_POPUP_BUTTONS_OK, "S9", Arg::E_POPUP_STYLE_DEFAULT);
    assigned = original;
    ExpectMessage(assigned, "MAIN", 7, "title", "text", Arg::E_POPUP_BUTTONS_YES_NO, "S1", Arg::E_POPUP_BUTTON_OK);
}

TEST(MMIEventArgs, ListStartsWithoutChoiceAndCopiesCarryEveryField)
{
    C_MMIHandlerPopupListArg original(C_ViewData("MAIN", 3), "@P88-ENGINE", "S1");
    EXPECT_TRUE(original.getItems().empty());
    // No choice is -1, because 0 is already the first position.
    EXPECT_EQ(original.getSelectedItem(), -1);

    std::vector<std::string> items = {"a", "b", "c"};
    original.setItems(items);
    items.clear(); // the argument keeps its own copy
    original.setSelectedItem(2);

    C_MMIHandlerPopupListArg copy(original);
    C_MMIHandlerPopupListArg assigned(C_ViewData("OTHER"), "", "");
    assigned = original;
    // The original is checked along with its copies, which also shows that copying left it
    // unchanged.
    for (const C_MMIHandlerPopupListArg* arg : {&original, &copy, &assigned})
    {
        EXPECT_EQ(arg->getView().getName(), "MAIN");
        EXPECT_EQ(arg->getView().getDynData_WindowID(), 3);
        EXPECT_EQ(arg->getTitle(), "@P88-ENGINE");
        EXPECT_EQ(arg->getSessionName(), "S1");
        // The extra parentheses are needed: the preprocessor would take the commas inside the
        // braces as separators of macro arguments.
        EXPECT_EQ(arg->getItems(), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(arg->getSelectedItem(), 2);
    }
}

TEST(MMIEventArgs, ReleaseCopiesCarryTheView)
{
    C_MMIHandlerReleaseMessageArg original(C_ViewData("MAIN", 5));
    C_MMIHandlerReleaseMessageArg copy(original);
    // Starts with another view name, so both the name and window id 5 must come from the
    // assignment.
    C_MMIHandlerReleaseMessageArg assigned(C_ViewData("OTHER"));
    assigned = original;
    for (const C_MMIHandlerReleaseMessageArg* arg : {&original, &copy, &assigned})
    {
        EXPECT_EQ(arg->getView().getName(), "MAIN");
        EXPECT_EQ(arg->getView().getDynData_WindowID(), 5);
    }
}

} // namespace
