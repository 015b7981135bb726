// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_NewThreadHistoryItem.h>

// A history entry that adds a session name and hides itself. Visible is set in the body because it
// belongs to the base class, whose constructor has just made it true; the visible-item searches of
// C_NavigationHistory then skip the entry.
C_NewThreadHistoryItem::C_NewThreadHistoryItem(const std::string& sessionName) : SessionName(sessionName)
{
    Visible = false;
}

C_NewThreadHistoryItem::C_NewThreadHistoryItem(const C_NewThreadHistoryItem& other) = default;

C_NewThreadHistoryItem& C_NewThreadHistoryItem::operator=(const C_NewThreadHistoryItem& other) = default;

C_NewThreadHistoryItem::~C_NewThreadHistoryItem() = default;

const std::string& C_NewThreadHistoryItem::GetSessionName()
{
    return SessionName;
}

void C_NewThreadHistoryItem::prePop(C_GlobalContext&) {}
