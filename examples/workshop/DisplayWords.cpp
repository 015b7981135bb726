// SPDX-License-Identifier: BSL-1.0
#include "DisplayWords.h"

#include <velcore/C_NavigationHistory.h>

#include <Poco/NumberParser.h>

namespace workshop {

// Turns view names, moves, item kinds and history positions into display texts. The history
// functions build on one another: HistoryItemInWords parses an index out of a name, ScreenInWords
// words the entry at that index, and ScreenNumber does the counting and the range check.
std::string ViewInWords(const std::string& view)
{
    return view == "MAIN" ? "on the main screen (view MAIN)" : "in view " + view;
}

std::string NextMoveInWords(const C_NextMove& move)
{
    const int kind = static_cast<int>(move.GetNextMove());
    if (kind == E_TAGCELL_NEXTMOVE_NONE)
        return "no move (kind 0)";
    const std::string words =
        kind == E_TAGCELL_NEXTMOVE_JUMPTO ? "a jump (kind 11)" : "a move of kind " + std::to_string(kind);
    // A file name takes precedence: column and line are shown only when it is empty.
    if (!move.GetFileName().empty())
        return words + " to the flowchart " + move.GetFileName();
    return words + " to column " + std::to_string(move.GetDestColumn()) + ", line " +
           std::to_string(move.GetDestLine()) + " of this flowchart";
}

std::string MenuItemKindInWords(int kind)
{
    if (kind == 1)
        return "a place in this flowchart (kind 1)";
    if (kind == 2)
        return "a place in another flowchart (kind 2)";
    return "kind " + std::to_string(kind);
}

int ScreenNumber(C_NavigationHistory& history, int index)
{
    if (index < 0 || static_cast<unsigned int>(index) >= history.GetItemCount() ||
        !history.GetItem(static_cast<unsigned int>(index))->isVisible())
        return 0;
    // The entry itself is counted too. With entries visible, hidden, visible, index 2 gives screen
    // 2, while index 1 has already returned 0 above.
    int number = 0;
    for (unsigned int i = 0; i <= static_cast<unsigned int>(index); ++i)
        if (history.GetItem(i)->isVisible())
            ++number;
    return number;
}

std::string ScreenInWords(C_NavigationHistory& history, int index)
{
    const int number = ScreenNumber(history, index);
    if (number > 0)
        return "screen " + std::to_string(number) + ", " +
               history.GetItem(static_cast<unsigned int>(index))->NavText;
    // The number 0 has two causes; an index within the history means that the entry is there but
    // hidden.
    if (index >= 0 && static_cast<unsigned int>(index) < history.GetItemCount())
        return "a hidden history entry";
    return "no history entry";
}

std::string HistoryItemInWords(C_NavigationHistory& history, const std::string& historyItem)
{
    const std::string prefix = "HistoryItem_";
    int index = -1;
    // The prefix is checked first, so substr starts within the text. A number outside the history
    // still parses and ends as "no history entry".
    if (historyItem.compare(0, prefix.size(), prefix) != 0 ||
        !Poco::NumberParser::tryParse(historyItem.substr(prefix.size()), index))
        return "history item " + historyItem;
    return ScreenInWords(history, index) + " (history item " + historyItem + ")";
}

} // namespace workshop
