// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_LabelContentData.h>
#include <velcore/C_NavHistoryItem.h>
#include <velcore/TIVector.h>

#include <map>
#include <unordered_set>

class C_GlobalContext;

/// The stack of screens the technician walked through, oldest at index 0.
/// The history owns its items and its pending label content. It takes no
/// lock: only the interpreter thread uses it.
/// \ingroup navigation
class VELCORE_API C_NavigationHistory
{
public:
    /// An empty history: no item, no pending label, lock index 0.
    C_NavigationHistory();
    /// Deletes every item through its virtual destructor, then the pending
    /// label content.
    virtual ~C_NavigationHistory();
    C_NavigationHistory(const C_NavigationHistory&) = delete;
    C_NavigationHistory& operator=(const C_NavigationHistory&) = delete;

    /// Takes ownership of item and appends it; a pending label content with
    /// an image name or a thesaurus request is given to the item's Label (its
    /// two texts only) and consumed. A null item, or one the history already
    /// holds, is refused (false) and changes nothing.
    bool AddItem(C_NavHistoryItem* item);

    /// The number of items, visible or hidden.
    unsigned int GetItemCount();
    /// The item at index, 0 being the oldest; null when index is not below
    /// the count. The history still owns it.
    C_NavHistoryItem* GetItem(unsigned int index);
    /// The newest item; null when the history is empty.
    C_NavHistoryItem* GetLastItem();
    /// The item before the newest; null with fewer than two items.
    C_NavHistoryItem* GetPreviousItem();
    /// The newest visible item; null when none is visible.
    C_NavHistoryItem* GetLastVisibleItem();
    /// The visible item before the newest visible one; null with fewer than
    /// two visible items.
    C_NavHistoryItem* GetPreviousVisibleItem();
    /// The number of visible items.
    unsigned int GetVisibleItemCount();
    /// True when at least one item is visible.
    bool HasVisibleItem();
    /// Index of item searching from the newest end; -1 for null or an item
    /// not in the history.
    int GetNavHistoryIndex(const C_NavHistoryItem* item) const;
    /// The items that may be offered in the back-jump list (a NavText and a
    /// NavLabel with an image name or a thesaurus request), keyed by index.
    std::map<int, const C_NavHistoryItem*> GetNavItems() const;

    /// Drops the pending label content, then deletes the newest item after
    /// its prePop; false when the history was empty.
    bool DeleteLastItem(C_GlobalContext& globalContext);

    /// The label content waiting for the next item added; null when none.
    const C_LabelContentData* GetNextItemLabelContent();
    /// Takes ownership of content. A label content still pending is deleted
    /// first (it is replaced, never leaked). Passing the pending content
    /// itself changes nothing.
    void SetNextItemLabelContent(C_LabelContentData* content);
    /// Deletes the pending label content, if any; none is pending afterwards.
    void ResetNextItemLabelContent();

    /// Stores the index of the newest visible item as the lock index;
    /// unchanged when none is. The library only keeps the index: it tells
    /// the host up to which item navigation is locked.
    void LockAllPreviousVisibleItems();
    /// Sets the lock index back to 0.
    void UnLockAllPreviousVisibleItems();
    VELCORE_CONST_RETURN_BEGIN
    /// The lock index: 0 at first and after an unlock.
    const int GetLockItemIndex() const;
    VELCORE_CONST_RETURN_END

protected:
    /// Takes the newest item out; the caller owns it. Null when empty.
    C_NavHistoryItem* RemoveLastItem();

private:
    int m_iLockItemIndex;
    C_LabelContentData* m_pNextItemLabelContent;
    TIVector<C_NavHistoryItem> m_vItems;
    /// The items of m_vItems, for the refusal of an item added twice.
    std::unordered_set<const C_NavHistoryItem*> m_oItemSet;
};
