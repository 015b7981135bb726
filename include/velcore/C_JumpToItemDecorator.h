// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/I_JumpToItem.h>

#include <memory>
#include <string>

/// Base of decorators: wraps another item and forwards every operation to it.
/// A derived decorator overrides what it changes and keeps the forwarding for
/// the rest.
///
/// The decorator owns the wrapped item. Copies share it: the item is deleted
/// once, when the last decorator that wraps it goes. An operation on a
/// decorator without an item throws Poco::Exception
/// ("C_JumpToItemDecorator Error : I_JumpToItem is NULL", code 0).
/// \ingroup jumpto
class VELCORE_API C_JumpToItemDecorator : public I_JumpToItem
{
public:
    /// Takes ownership of item, which may be null.
    explicit C_JumpToItemDecorator(I_JumpToItem* item);
    /// The copy wraps the same item.
    C_JumpToItemDecorator(const C_JumpToItemDecorator& other);
    /// Wraps the source's item from now on; the item wrapped so far is
    /// deleted when no other decorator wraps it.
    C_JumpToItemDecorator& operator=(const C_JumpToItemDecorator& other);
    /// Deletes the wrapped item unless another decorator still wraps it.
    ~C_JumpToItemDecorator() override;

    bool buildScreenItem(const std::string& name, CSmartPtr<GUI_DescrLib::CScreenItem>& screenItem) override;
    const C_NextMove& getNextMove() const override;
    int getSourceHistoryIndex() const override;
    const std::string& getItemLabel() const override;
    const std::string& getId() const override;
    const std::string& getFlowchartFileName() const override;
    VELCORE_CONST_RETURN_BEGIN
    const bool getFilterFlag() const override;
    VELCORE_CONST_RETURN_END

private:
    /// The wrapped item; throws when there is none.
    I_JumpToItem& Wrapped() const;

    std::shared_ptr<I_JumpToItem> m_pItem;
};
