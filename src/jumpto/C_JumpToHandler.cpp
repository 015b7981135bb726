#include <velcore/C_JumpToHandler.h>

C_JumpToHandler::C_JumpToHandler() = default;

C_JumpToHandler::C_JumpToHandler(const C_JumpToHandler& other) : m_mItems(other.m_mItems) {}

C_JumpToHandler& C_JumpToHandler::operator=(const C_JumpToHandler& other)
{
    if (this != &other)
        m_mItems = other.m_mItems;
    return *this;
}

C_JumpToHandler::~C_JumpToHandler() = default;

void C_JumpToHandler::setMapItems(const ItemMap& items)
{
    m_mItems = items;
}

const C_JumpToHandler::ItemMap& C_JumpToHandler::getMapItems() const
{
    return m_mItems;
}

bool C_JumpToHandler::getItems(std::string name, ItemGroup& items) const
{
    if (m_mItems.empty())
        return false;
    auto group = m_mItems.find(name);
    if (group == m_mItems.end())
        return false;
    items = group->second;
    return !items.empty();
}
