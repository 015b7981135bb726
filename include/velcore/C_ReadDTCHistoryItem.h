#pragma once
#include <velcore/C_NavHistoryItem.h>

#include <list>
#include <string>

/// A trouble-code reading screen with the data the host keeps for it.
class VELCORE_API C_ReadDTCHistoryItem : public C_NavHistoryItem
{
public:
    C_ReadDTCHistoryItem();
    C_ReadDTCHistoryItem(const C_ReadDTCHistoryItem& other);
    C_ReadDTCHistoryItem& operator=(const C_ReadDTCHistoryItem& other);
    ~C_ReadDTCHistoryItem() override;

    void prePop(C_GlobalContext& globalContext) override;

    std::list<std::string> Values;
    std::string Text;
};
