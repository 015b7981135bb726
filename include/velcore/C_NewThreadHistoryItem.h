// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/C_NavHistoryItem.h>

/// Marks the point where another session was opened. Hidden from
/// construction on. Before going back past it, the MMI decisions wait for
/// that session to end.
/// \ingroup navigation
class VELCORE_API C_NewThreadHistoryItem : public C_NavHistoryItem
{
public:
    /// A hidden item for the session named sessionName.
    explicit C_NewThreadHistoryItem(const std::string& sessionName);
    /// Copies every field of other.
    C_NewThreadHistoryItem(const C_NewThreadHistoryItem& other);
    /// Copies every field of other.
    C_NewThreadHistoryItem& operator=(const C_NewThreadHistoryItem& other);
    ~C_NewThreadHistoryItem() override;

    /// The name of the session that was opened (SessionName).
    const std::string& GetSessionName();
    /// Does nothing.
    void prePop(C_GlobalContext& globalContext) override;

    /// The name of the session that was opened.
    std::string SessionName;
};
