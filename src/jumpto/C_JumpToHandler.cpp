// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_JumpToHandler.h>

#include <velcore/C_ServiceRefFinder.h>
#include <velcore/C_TagCell.h>
#include <velcore/I_JumpToItem.h>

#include <DebugStream/DebugStream.h>
#include <MenuService/C_MenuService.h>
#include <OSP/ServiceRef.h>

#include <memory>

namespace {

// Keeps jump targets in named groups, lets a caller pick one by key and turns the pick into the
// next move of a tag cell. addItems first drops outdated entries through Clear, then files the new
// ones under numbered keys; getItems hands a group out, and Proceed takes a key of such a group.
// Proceed also remembers the label for GetLabelOfProceedItem and reports the choice to the menu
// service, whose reference is shared by the whole process. The methods store item pointers and do
// not delete the items.
const char* const kItemKeyPrefix = "JumpTo_Item_";

std::string ItemKey(std::size_t number)
{
    return kItemKeyPrefix + std::to_string(number);
}

// The menu service reference of the process and whether it was looked up.
// The lookup is tried once per process; a failed one is not retried.
struct MenuServiceLookup
{
    Poco::AutoPtr<Poco::OSP::ServiceRef> m_pRef;
    // Set only once the lookup has returned: true with a null m_pRef means the service was not
    // available, while a lookup that throws leaves it false and is made again.
    bool m_bLookedUp = false;
};

MenuServiceLookup& ProcessMenuServiceLookup()
{
    static MenuServiceLookup lookup;
    return lookup;
}

} // namespace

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

// False covers both an unknown name, where items is left as it was, and an empty group, where
// items is emptied.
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

// A negative historyIndex empties the groups of every name first, not just this one, because Clear
// does so.
void C_JumpToHandler::addItems(const std::string& name, int historyIndex, const std::vector<I_JumpToItem*>& items)
{
    Clear(name, historyIndex);
    for (I_JumpToItem* item : items)
    {
        ItemGroup& group = m_mItems[name];
        // The next number after the group's size; when an earlier Clear left
        // a gap below a remaining key, that key is taken, so move on to the
        // next free number rather than drop the item.
        std::size_t number = group.size() + 1;
        // With JumpTo_Item_1 and JumpTo_Item_3 left, the size gives 3, which is taken, so the new
        // item becomes JumpTo_Item_4.
        while (!group.emplace(ItemKey(number), item).second)
            ++number;
    }
}

// Drops the group's entries whose source history index is historyIndex or higher: with 3, entries
// from 3 and 5 go and one from 2 stays, as do null entries. The label is emptied even when there
// is nothing to drop.
void C_JumpToHandler::Clear(const std::string& name, int historyIndex)
{
    m_mLabels[name].clear();
    if (m_mItems.empty())
        return;
    if (historyIndex < 0)
    {
        m_mItems.clear();
        return;
    }
    auto group = m_mItems.find(name);
    if (group == m_mItems.end() || group->second.empty())
        return;
    ItemGroup& entries = group->second;
    for (auto entry = entries.begin(); entry != entries.end();)
    {
        if (entry->second != nullptr && entry->second->getSourceHistoryIndex() >= historyIndex)
            entry = entries.erase(entry);
        else
            ++entry;
    }
    if (entries.empty())
        m_mItems.erase(group);
}

// Asking for an unknown name adds an empty label for it, so the method cannot be const.
const std::string& C_JumpToHandler::GetLabelOfProceedItem(const std::string& name)
{
    return m_mLabels[name];
}

void C_JumpToHandler::Proceed(const std::string& name, const std::string& itemKey, C_TagCell& cell)
{
    if (m_mItems.empty())
        return;
    auto group = m_mItems.find(name);
    if (group == m_mItems.end() || group->second.empty())
        return;
    auto entry = group->second.find(itemKey);
    if (entry == group->second.end() || entry->second == nullptr)
        return;

    I_JumpToItem* item = entry->second;
    // The label and the move are set before the menu service is involved, so the jump stands even
    // when the service is missing.
    m_mLabels[name] = item->getItemLabel();
    cell.SetNextMove(item->getNextMove());
    ProcessServiceItemSeletected(cell.GetExecEnv(), item);
}

void C_JumpToHandler::ProcessServiceItemSeletected(C_ExecutionEnvironment& env, I_JumpToItem* item)
{
    const std::string serviceName = MenuService::C_MenuService::SERVICE_NAME;
    MenuServiceLookup& lookup = ProcessMenuServiceLookup();
    if (!lookup.m_bLookedUp)
    {
        C_ServiceRefFinder::getServiceRefByName(serviceName, lookup.m_pRef);
        if (lookup.m_pRef.isNull())
            DebugStream::acqFlux(".\\src\\C_JumpToHandler")
                << "[" << "C_JumpToHandler::ProcessServiceItemSeletected" << "] service[" << serviceName
                << "] is not available" << dbgstrm_endl;
        lookup.m_bLookedUp = true;
    }
    if (lookup.m_pRef.isNull())
        return;

    MenuService::C_MenuService::Ptr service = lookup.m_pRef->castedInstance<MenuService::C_MenuService>();
    if (service.isNull())
        return;

    std::unique_ptr<MenuService::C_Item> record(new MenuService::C_Item());
    // The file name of the move, not of the item, decides the kind: a C_JumpToItem bound for a
    // place in the same flowchart can hold a flowchart file name of its own but sets none in its
    // move.
    const std::string& fileName = item->getNextMove().GetFileName();
    if (fileName.empty())
    {
        record->SetItemKind(MenuService::C_Item::KIND_IN_FLOWCHART);
    }
    else
    {
        record->SetItemKind(MenuService::C_Item::KIND_OTHER_FLOWCHART);
        record->SetFileName(fileName);
    }
    record->SetLabel(item->getItemLabel());
    record->SetId(item->getId());

    const std::string& flowchartFileName = item->getFlowchartFileName();
    const bool filterFlag = item->getFilterFlag();
    // The service takes the record over.
    service->onServiceItemSelected(env, flowchartFileName, filterFlag, record.release());
}
