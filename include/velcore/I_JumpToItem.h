// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_NextMove.h>

#include <GUI_DescrLib/CScreenItem.h>
#include <LtXmlLib5/CSmartPtr.h>

#include <string>

/// The interface of a jump-to menu entry, as the jump-to handler reads it.
/// Deleting an item through this interface destroys it whole.
/// \ingroup jumpto
class VELCORE_API I_JumpToItem
{
public:
    /// Holds nothing.
    I_JumpToItem() {}
    /// Copies nothing.
    I_JumpToItem(const I_JumpToItem&) {}

    /// Builds the entry's own screen element for the display layer into
    /// screenItem; name is the host's. True when the entry can be shown.
    virtual bool buildScreenItem(const std::string& name, CSmartPtr<GUI_DescrLib::CScreenItem>& screenItem) = 0;
    /// Where the interpreter goes when the entry is chosen; the jump-to
    /// handler copies it into the current cell.
    virtual const C_NextMove& getNextMove() const = 0;
    /// The position in the navigation history of the screen that offered
    /// the entry; C_JumpToHandler::Clear drops entries by it.
    virtual int getSourceHistoryIndex() const = 0;
    /// The text of the menu entry.
    virtual const std::string& getItemLabel() const = 0;
    /// The entry's identifier, handed to the menu service.
    virtual const std::string& getId() const = 0;
    /// The flowchart file handed to the menu service with the entry.
    virtual const std::string& getFlowchartFileName() const = 0;
    VELCORE_CONST_RETURN_BEGIN
    /// The filter flag handed to the menu service with the entry.
    virtual const bool getFilterFlag() const = 0;
    VELCORE_CONST_RETURN_END
    /// Destroys the entry whole, whatever its class.
    virtual ~I_JumpToItem() {}
};
