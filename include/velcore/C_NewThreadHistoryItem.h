#pragma once
#include <velcore/C_NavHistoryItem.h>

/// Marks the point where another session was opened. Hidden from
/// construction on.
class VELCORE_API C_NewThreadHistoryItem : public C_NavHistoryItem
{
public:
    explicit C_NewThreadHistoryItem(const std::string& sessionName);
    C_NewThreadHistoryItem(const C_NewThreadHistoryItem& other);
    C_NewThreadHistoryItem& operator=(const C_NewThreadHistoryItem& other);
    ~C_NewThreadHistoryItem() override;

    const std::string& GetSessionName();
    void prePop(C_GlobalContext& globalContext) override;

    /// The name of the session that was opened.
    std::string SessionName;
};
