// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_ReadDTCHistoryItem.h>

// A history entry that adds values and a text to the base entry; both are emptied at construction
// and again at destruction, and prePop does nothing.
C_ReadDTCHistoryItem::C_ReadDTCHistoryItem()
{
    Values.clear();
    Text.clear();
}

C_ReadDTCHistoryItem::C_ReadDTCHistoryItem(const C_ReadDTCHistoryItem& other) = default;

C_ReadDTCHistoryItem& C_ReadDTCHistoryItem::operator=(const C_ReadDTCHistoryItem& other) = default;

C_ReadDTCHistoryItem::~C_ReadDTCHistoryItem()
{
    Values.clear();
    Text.clear();
}

void C_ReadDTCHistoryItem::prePop(C_GlobalContext&) {}
