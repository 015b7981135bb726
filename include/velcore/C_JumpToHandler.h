#pragma once
#include <velcore/VelCoreExport.h>

#include <map>
#include <string>
#include <vector>

class C_ExecutionEnvironment;
class C_TagCell;
class I_JumpToItem;

// Keeps the jump-to items that the screens offer, in named groups, and
// carries out the technician's choice. The handler never deletes an item:
// the host owns them and keeps each alive while the handler points to it.
// No lock: the interpreter thread alone uses it.
class VELCORE_API C_JumpToHandler
{
public:
    using ItemGroup = std::map<std::string, I_JumpToItem*>;
    using ItemMap = std::map<std::string, ItemGroup>;

    C_JumpToHandler();
    // Copies the item map; the copy's label map starts empty.
    C_JumpToHandler(const C_JumpToHandler& other);
    // Replaces the item map with the source's; the label map stays.
    C_JumpToHandler& operator=(const C_JumpToHandler& other);
    virtual ~C_JumpToHandler();

    void setMapItems(const ItemMap& items);
    const ItemMap& getMapItems() const;
    bool getItems(std::string name, ItemGroup& items) const;

    void addItems(const std::string& name, int historyIndex, const std::vector<I_JumpToItem*>& items);
    void Clear(const std::string& name, int historyIndex);

    void Proceed(const std::string& name, const std::string& itemKey, C_TagCell& cell);
    const std::string& GetLabelOfProceedItem(const std::string& name);

private:
    void ProcessServiceItemSeletected(C_ExecutionEnvironment& env, I_JumpToItem* item);

    ItemMap m_mItems;
    std::map<std::string, std::string> m_mLabels;
};
