// SPDX-License-Identifier: BSL-1.0
#pragma once
// The demo's codes said in words for someone new to workshop diagnostics:
// each text names the thing and gives the code in brackets after it, so
// "view MAIN" reads "on the main screen (view MAIN)". Screens are numbered
// as the technician meets them: the visible entries of the navigation
// history, counted from 1.
#include <velcore/C_NextMove.h>

#include <string>

class C_NavigationHistory;

namespace workshop {

// Where a pop-up shows: "on the main screen (view MAIN)", "in view NAME".
std::string ViewInWords(const std::string& view);

// The next move of a cell, for example "a jump (kind 11) to the flowchart
// alignment.xml" or "a jump (kind 11) to column 1, line 2 of this flowchart".
std::string NextMoveInWords(const C_NextMove& move);

// The item kind of a menu-service record: 1 a place in this flowchart,
// 2 a place in another one.
std::string MenuItemKindInWords(int kind);

// The screen number the technician knows the history entry at index by:
// its place among the visible entries, from 1; 0 for a hidden or missing
// entry.
int ScreenNumber(C_NavigationHistory& history, int index);

// "screen 3, Bleeding preparation" for the visible entry at index, else
// "a hidden history entry" or "no history entry".
std::string ScreenInWords(C_NavigationHistory& history, int index);

// The entry a next move's history item names ("HistoryItem_2" the entry at
// index 2): "screen 3, Bleeding preparation (history item HistoryItem_2)";
// a name of another form is given as it is.
std::string HistoryItemInWords(C_NavigationHistory& history, const std::string& historyItem);

} // namespace workshop
