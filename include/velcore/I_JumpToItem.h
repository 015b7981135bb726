#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_NextMove.h>

#include <GUI_DescrLib/CScreenItem.h>
#include <LtXmlLib5/CSmartPtr.h>

#include <string>

/// The interface of a jump-to menu entry, as the jump-to handler reads it.
/// Deleting an item through this interface destroys it whole.
class VELCORE_API I_JumpToItem
{
public:
    I_JumpToItem() {}
    I_JumpToItem(const I_JumpToItem&) {}

    virtual bool buildScreenItem(const std::string& name, CSmartPtr<GUI_DescrLib::CScreenItem>& screenItem) = 0;
    virtual const C_NextMove& getNextMove() const = 0;
    virtual int getSourceHistoryIndex() const = 0;
    virtual const std::string& getItemLabel() const = 0;
    virtual const std::string& getId() const = 0;
    virtual const std::string& getFlowchartFileName() const = 0;
    VELCORE_CONST_RETURN_BEGIN
    virtual const bool getFilterFlag() const = 0;
    VELCORE_CONST_RETURN_END
    virtual ~I_JumpToItem() {}
};
