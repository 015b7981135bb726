// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <map>
#include <string>
#include <vector>

class C_ExecutionEnvironment;
class C_TagCell;
class I_JumpToItem;

/// Keeps the jump-to items that the screens offer, in named groups, and
/// carries out the technician's choice. The handler never deletes an item:
/// the host owns them and keeps each alive while the handler points to it.
/// No lock: the interpreter thread alone uses it.
/// \ingroup jumpto
class VELCORE_API C_JumpToHandler
{
public:
    /// One group: item key ("JumpTo_Item_<n>") to the item, not owned.
    using ItemGroup = std::map<std::string, I_JumpToItem*>;
    /// Every group, by group name.
    using ItemMap = std::map<std::string, ItemGroup>;

    /// No group, no label.
    C_JumpToHandler();
    /// Copies the item map; the copy's label map starts empty.
    C_JumpToHandler(const C_JumpToHandler& other);
    /// Replaces the item map with the source's; the label map stays.
    C_JumpToHandler& operator=(const C_JumpToHandler& other);
    /// Drops the pointers; no item is deleted.
    virtual ~C_JumpToHandler();

    /// Replaces every group with a copy of items; the labels stay. Keys
    /// compare bytewise: JumpTo_Item_10 comes before JumpTo_Item_2.
    void setMapItems(const ItemMap& items);
    /// Every group, by name: group name -> item key -> item.
    const ItemMap& getMapItems() const;
    /// False, items untouched, when there is no group name. Otherwise items
    /// becomes a copy of the group; true when it is not empty.
    bool getItems(std::string name, ItemGroup& items) const;

    /// Clear(name, historyIndex), then appends the items (null ones too) in
    /// vector order under the keys JumpTo_Item_<size + 1>; when that key is
    /// still held by an entry that Clear kept, the next free number is used.
    void addItems(const std::string& name, int historyIndex, const std::vector<I_JumpToItem*>& items);
    /// Empties the label of name first. A negative historyIndex then drops
    /// every group; otherwise the group name loses the items whose source
    /// history index is historyIndex or more (null entries stay), and goes
    /// when it ends up empty.
    void Clear(const std::string& name, int historyIndex);

    /// The technician chose item itemKey of group name. Does nothing when
    /// there is no such item. Otherwise records the item's label for the
    /// group, sets the cell's next move to the item's, and hands the item to
    /// the menu service, if one is registered. A registered service of another
    /// type gives Poco::BadCastException, one without an instance
    /// Poco::NullPointerException, after the label and the next move changed.
    void Proceed(const std::string& name, const std::string& itemKey, C_TagCell& cell);
    /// The label of the item last proceeded in group name; empty (and created
    /// so) before any, and again after addItems or Clear on that group.
    const std::string& GetLabelOfProceedItem(const std::string& name);

private:
    /// Hands item to the menu service. The service is looked up once per
    /// process, shared by all handlers; a failed lookup logs one line and is
    /// not retried.
    void ProcessServiceItemSeletected(C_ExecutionEnvironment& env, I_JumpToItem* item);

    ItemMap m_mItems;
    std::map<std::string, std::string> m_mLabels;
};
