// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_JumpToItemDecorator.h>

#include <Poco/Exception.h>

// Passes the I_JumpToItem calls on to another item. The getters and buildScreenItem reach that
// item through Wrapped, which checks the pointer on each call, so a null item is accepted at
// construction and throws at first use.
C_JumpToItemDecorator::C_JumpToItemDecorator(I_JumpToItem* item) : m_pItem(item) {}

C_JumpToItemDecorator::C_JumpToItemDecorator(const C_JumpToItemDecorator& other)
    : I_JumpToItem(other), m_pItem(other.m_pItem)
{
}

// Copies the pointer, not the item, so both decorators then forward to the same one.
C_JumpToItemDecorator& C_JumpToItemDecorator::operator=(const C_JumpToItemDecorator& other)
{
    m_pItem = other.m_pItem;
    return *this;
}

C_JumpToItemDecorator::~C_JumpToItemDecorator() = default;

// The const concerns the decorator alone: the item comes back non-const, so buildScreenItem can
// use this too.
I_JumpToItem& C_JumpToItemDecorator::Wrapped() const
{
    if (!m_pItem)
        throw Poco::Exception("C_JumpToItemDecorator Error : I_JumpToItem is NULL", 0);
    return *m_pItem;
}

bool C_JumpToItemDecorator::buildScreenItem(const std::string& name, CSmartPtr<GUI_DescrLib::CScreenItem>& screenItem)
{
    return Wrapped().buildScreenItem(name, screenItem);
}

const C_NextMove& C_JumpToItemDecorator::getNextMove() const
{
    return Wrapped().getNextMove();
}

int C_JumpToItemDecorator::getSourceHistoryIndex() const
{
    return Wrapped().getSourceHistoryIndex();
}

const std::string& C_JumpToItemDecorator::getItemLabel() const
{
    return Wrapped().getItemLabel();
}

const std::string& C_JumpToItemDecorator::getId() const
{
    return Wrapped().getId();
}

const std::string& C_JumpToItemDecorator::getFlowchartFileName() const
{
    return Wrapped().getFlowchartFileName();
}

VELCORE_CONST_RETURN_BEGIN
const bool C_JumpToItemDecorator::getFilterFlag() const
{
    return Wrapped().getFilterFlag();
}
VELCORE_CONST_RETURN_END
