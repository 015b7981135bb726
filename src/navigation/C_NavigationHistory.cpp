// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_NavigationHistory.h>

#include <algorithm>
#include <memory>

// Keeps the navigation history as a list of item pointers, oldest first, beside a set of the same
// pointers that lets AddItem refuse duplicates. Items are added and removed at the end, and each
// such step must update both containers. A label set with SetNextItemLabelContent waits here until
// AddItem copies it into the next item. AddItem takes ownership of the item, RemoveLastItem gives
// it back, and DeleteLastItem destroys it.
C_NavigationHistory::C_NavigationHistory() : m_iLockItemIndex(0), m_pNextItemLabelContent(nullptr) {}

C_NavigationHistory::~C_NavigationHistory()
{
    m_vItems.DestroyAll();
    delete m_pNextItemLabelContent;
}

// Returns true once the history owns the item. On false, for a null or an item already listed,
// ownership stays with the caller. Capacity goes 16, 32, 64 and so on.
bool C_NavigationHistory::AddItem(C_NavHistoryItem* item)
{
    if (!item || m_oItemSet.count(item) != 0)
        return false;
    // Room first, so that a failed allocation leaves the pending label and
    // the ownership of item with the caller. The room grows geometrically:
    // one more slot a call would copy the whole list every time.
    if (m_vItems.size() == m_vItems.capacity())
        m_vItems.reserve(std::max<std::size_t>(16, 2 * m_vItems.capacity()));
    // The insert may throw as well, so it runs before the pending label is used. The push_back
    // below cannot reallocate, because the room is already there.
    m_oItemSet.insert(item);
    // An empty pending label leaves the item's own label untouched and stays pending.
    if (m_pNextItemLabelContent && !m_pNextItemLabelContent->empty())
    {
        item->Label.SetImageName(m_pNextItemLabelContent->GetImageName());
        item->Label.SetThesauRequest(m_pNextItemLabelContent->GetThesauRequest());
        ResetNextItemLabelContent();
    }
    m_vItems.push_back(item);
    return true;
}

unsigned int C_NavigationHistory::GetItemCount()
{
    return static_cast<unsigned int>(m_vItems.size());
}

// Returns null past the end. The index is unsigned, so a caller's -1 becomes a huge value and
// gives null too.
C_NavHistoryItem* C_NavigationHistory::GetItem(unsigned int index)
{
    return index < m_vItems.size() ? m_vItems[index] : nullptr;
}

C_NavHistoryItem* C_NavigationHistory::GetLastItem()
{
    return m_vItems.empty() ? nullptr : m_vItems.back();
}

C_NavHistoryItem* C_NavigationHistory::GetPreviousItem()
{
    return m_vItems.size() < 2 ? nullptr : m_vItems[m_vItems.size() - 2];
}

C_NavHistoryItem* C_NavigationHistory::GetLastVisibleItem()
{
    for (auto it = m_vItems.rbegin(); it != m_vItems.rend(); ++it)
        if ((*it)->Visible)
            return *it;
    return nullptr;
}

// Walks back from the newest item; the first visible one only sets seenLast and the second is
// returned. With items 0 and 2 visible and 1 and 3 hidden, item 2 sets the flag and item 0 is the
// result.
C_NavHistoryItem* C_NavigationHistory::GetPreviousVisibleItem()
{
    bool seenLast = false;
    for (auto it = m_vItems.rbegin(); it != m_vItems.rend(); ++it)
    {
        if (!(*it)->Visible)
            continue;
        if (seenLast)
            return *it;
        seenLast = true;
    }
    return nullptr;
}

unsigned int C_NavigationHistory::GetVisibleItemCount()
{
    unsigned int count = 0;
    for (const C_NavHistoryItem* item : m_vItems)
        if (item->Visible)
            ++count;
    return count;
}

bool C_NavigationHistory::HasVisibleItem()
{
    return GetLastVisibleItem() != nullptr;
}

// Returns the position in the full list, hidden items included, or -1 for a null or unlisted item.
int C_NavigationHistory::GetNavHistoryIndex(const C_NavHistoryItem* item) const
{
    if (!item)
        return -1;
    // The counter is tested before it is lowered, so the unsigned value runs from size - 1 down to
    // 0 without wrapping.
    for (std::size_t i = m_vItems.size(); i-- > 0;)
        if (m_vItems[i] == item)
            return static_cast<int>(i);
    return -1;
}

// The keys are positions in the full list, so they may have gaps: if only items 0 and 2 have both
// texts, the keys are 0 and 2.
std::map<int, const C_NavHistoryItem*> C_NavigationHistory::GetNavItems() const
{
    std::map<int, const C_NavHistoryItem*> items;
    for (std::size_t i = 0; i < m_vItems.size(); ++i)
    {
        const C_NavHistoryItem* item = m_vItems[i];
        if (!item->NavText.empty() && !item->NavLabel.empty())
            items.emplace(static_cast<int>(i), item);
    }
    return items;
}

// The caller becomes the owner. The pointer leaves the set too; otherwise AddItem would refuse the
// same item later.
C_NavHistoryItem* C_NavigationHistory::RemoveLastItem()
{
    if (m_vItems.empty())
        return nullptr;
    C_NavHistoryItem* item = m_vItems.back();
    m_vItems.pop_back();
    m_oItemSet.erase(item);
    return item;
}

// Drops the pending label even when the list is empty. The item is off the list by the time prePop
// runs, and unique_ptr destroys it afterwards, even if prePop throws.
bool C_NavigationHistory::DeleteLastItem(C_GlobalContext& globalContext)
{
    ResetNextItemLabelContent();
    std::unique_ptr<C_NavHistoryItem> item(RemoveLastItem());
    if (!item)
        return false;
    item->prePop(globalContext);
    return true;
}

const C_LabelContentData* C_NavigationHistory::GetNextItemLabelContent()
{
    return m_pNextItemLabelContent;
}

// Takes ownership of content; null just clears the pending label. Passing the pointer already held
// must do nothing, since the delete below would leave it dangling.
void C_NavigationHistory::SetNextItemLabelContent(C_LabelContentData* content)
{
    if (content == m_pNextItemLabelContent)
        return;
    delete m_pNextItemLabelContent;
    m_pNextItemLabelContent = content;
}

void C_NavigationHistory::ResetNextItemLabelContent()
{
    delete m_pNextItemLabelContent;
    m_pNextItemLabelContent = nullptr;
}

// Stores the position of the newest visible item: with items 0 and 1 visible and 2 hidden, it
// stores 1. When no item is visible, the earlier value stays.
void C_NavigationHistory::LockAllPreviousVisibleItems()
{
    for (std::size_t i = m_vItems.size(); i-- > 0;)
        if (m_vItems[i]->Visible)
        {
            m_iLockItemIndex = static_cast<int>(i);
            return;
        }
}

void C_NavigationHistory::UnLockAllPreviousVisibleItems()
{
    m_iLockItemIndex = 0;
}

VELCORE_CONST_RETURN_BEGIN
const int C_NavigationHistory::GetLockItemIndex() const
{
    return m_iLockItemIndex;
}
VELCORE_CONST_RETURN_END
