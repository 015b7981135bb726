#include "document/ElementSharing.h"
#include "document/ElementTree.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <utility>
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

Registry& TheRegistry()
{
    // Never destroyed: elements may die in static destructors.
    static Registry* registry = new Registry();
    return *registry;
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

std::atomic<std::size_t> g_uiGroupedElements{0};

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
    g_uiGroupedElements.store(registry.m_mGroups.size(), std::memory_order_relaxed);
}

bool IsSharedWithCopy(const Element& element, ElementPart part)
{
    if (!AnyCopyGroup())
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    auto it = registry.m_mGroups.find(&element);
    return it != registry.m_mGroups.end() && HeldByOther(*it->second, element, part);
}

void LeaveCopyGroup(Element& element)
{
    if (!AnyCopyGroup())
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
    g_uiGroupedElements.store(registry.m_mGroups.size(), std::memory_order_relaxed);
}

void LeaveCopyGroupWithBrothers(Element& element)
{
    for (Element* node = &element; node; node = node->m_pBrother)
        LeaveCopyGroup(*node);
}

namespace {

// Holds parts that an element let go of, so that DestroyOwnedParts can
// destroy them; it is in no copy group.
class PartsHolder final : public Element
{
public:
    ~PartsHolder() override { DestroyOwnedParts(*this, &ClearXmlBuilderData); }
    bool IsMarkupEqual(const char*) const override { return false; }
    void Element2Str(SetOfStrings&, int) const override {}
    void Element2StrNode(SetOfStrings&, int) const override {}
    Element* SelectSon(const char*) const override { return nullptr; }
};

} // namespace

void ReleasePart(Element& element, ElementPart part)
{
    if (!PartOf(element, part))
        return;
    const bool shared = IsSharedWithCopy(element, part);
    PartsHolder released;
    switch (part)
    {
    case kMarkupPart:
        std::swap(released.m_pMarkup, element.m_pMarkup);
        break;
    case kAttributPart:
        std::swap(released.m_pAttribut, element.m_pAttribut);
        break;
    case kContentPart:
        std::swap(released.m_pContent, element.m_pContent);
        break;
    case kBrotherPart:
        std::swap(released.m_pBrother, element.m_pBrother);
        break;
    case kSonPart:
        std::swap(released.m_pSon, element.m_pSon);
        break;
    }
    if (shared)
        ClearPart(released, part); // a copy still holds it
}

void AssignParts(Element& element, const Element& other)
{
    if (&element == &other)
        return;
    if (AnyCopyGroup())
        LeaveCopyGroup(element);
    PartsHolder old;
    std::swap(old.m_pMarkup, element.m_pMarkup);
    std::swap(old.m_pAttribut, element.m_pAttribut);
    std::swap(old.m_pContent, element.m_pContent);
    std::swap(old.m_pBrother, element.m_pBrother);
    std::swap(old.m_pSon, element.m_pSon);
    element.m_pMarkup = other.m_pMarkup;
    element.m_pAttribut = other.m_pAttribut;
    element.m_pContent = other.m_pContent;
    element.m_pBrother = other.m_pBrother;
    element.m_pSon = other.m_pSon;
    JoinCopyGroup(other, element);
    // What element takes again is not for destruction; the rest goes with
    // the holder.
    for (ElementPart part : kParts)
        if (PartOf(old, part) == PartOf(element, part))
            ClearPart(old, part);
}

} // namespace velcore
