// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/C_NavHistoryItem.h>

#include <list>
#include <string>

/// A trouble-code reading screen with the data the host keeps for it.
/// \ingroup navigation
class VELCORE_API C_ReadDTCHistoryItem : public C_NavHistoryItem
{
public:
    /// A visible item with no values and an empty text.
    C_ReadDTCHistoryItem();
    /// Copies every field of other.
    C_ReadDTCHistoryItem(const C_ReadDTCHistoryItem& other);
    /// Copies every field of other.
    C_ReadDTCHistoryItem& operator=(const C_ReadDTCHistoryItem& other);
    ~C_ReadDTCHistoryItem() override;

    /// Does nothing.
    void prePop(C_GlobalContext& globalContext) override;

    /// The host's values of the screen (the trouble codes read); empty at
    /// first.
    std::list<std::string> Values;
    /// The host's text of the screen; empty at first.
    std::string Text;
};
