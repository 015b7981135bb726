#include "document/ElementSharing.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace velcore {

namespace {

using Group = std::vector<const Element*>;

// The copy groups: each grouped element to the members of its group.
struct Registry
{
    std::mutex m_mutex;
    std::unordered_map<const Element*, Group*> m_mGroups;
};

// The number of grouped elements; zero lets destruction skip the registry.
std::atomic<std::size_t> g_uiGrouped{0};

Registry& TheRegistry()
{
    // Never destroyed: elements may die in static destructors.
    static Registry* registry = new Registry();
    return *registry;
}

void ClearPart(Element& element, ElementPart part)
{
    switch (part)
    {
    case kMarkupPart:
        element.m_pMarkup = nullptr;
        break;
    case kAttributPart:
        element.m_pAttribut = nullptr;
        break;
    case kContentPart:
        element.m_pContent = nullptr;
        break;
    case kBrotherPart:
        element.m_pBrother = nullptr;
        break;
    case kSonPart:
        element.m_pSon = nullptr;
        break;
    }
}

const ElementPart kParts[] = {kMarkupPart, kAttributPart, kContentPart, kBrotherPart, kSonPart};

bool HeldByOther(const Group& group, const Element& element, ElementPart part)
{
    const void* held = PartOf(element, part);
    if (!held)
        return false;
    for (const Element* member : group)
        if (member != &element && PartOf(*member, part) == held)
            return true;
    return false;
}

} // namespace

const void* PartOf(const Element& element, ElementPart part)
{
    switch (part)
    {
    case kMarkupPart:
        return element.m_pMarkup;
    case kAttributPart:
        return element.m_pAttribut;
    case kContentPart:
        return element.m_pContent;
    case kBrotherPart:
        return element.m_pBrother;
    case kSonPart:
        return element.m_pSon;
    }
    return nullptr;
}

void JoinCopyGroup(const Element& source, Element& copy)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    Group*& group = registry.m_mGroups[&source];
    if (!group)
        group = new Group{&source};
    group->push_back(&copy);
    registry.m_mGroups[&copy] = group;
    g_uiGrouped.store(registry.m_mGroups.size(), std::memory_order_release);
}

bool IsSharedWithCopy(const Element& element, ElementPart part)
{
    if (g_uiGrouped.load(std::memory_order_acquire) == 0)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    auto it = registry.m_mGroups.find(&element);
    return it != registry.m_mGroups.end() && HeldByOther(*it->second, element, part);
}

void LeaveCopyGroup(Element& element)
{
    if (g_uiGrouped.load(std::memory_order_acquire) == 0)
        return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    auto it = registry.m_mGroups.find(&element);
    if (it == registry.m_mGroups.end())
        return;
    Group* group = it->second;
    registry.m_mGroups.erase(it);
    for (ElementPart part : kParts)
        if (HeldByOther(*group, element, part))
            ClearPart(element, part);
    group->erase(std::remove(group->begin(), group->end(), &element), group->end());
    if (group->size() <= 1)
    {
        // The one left holds its parts alone again.
        if (!group->empty())
            registry.m_mGroups.erase(group->front());
        delete group;
    }
    g_uiGrouped.store(registry.m_mGroups.size(), std::memory_order_release);
}

} // namespace velcore
