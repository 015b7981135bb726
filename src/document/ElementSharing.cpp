// SPDX-License-Identifier: BSL-1.0
#include "document/ElementSharing.h"
#include "document/ElementTree.h"

#include <DebugStream/DebugStream.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velcore {

namespace {

constexpr int kPartCount = 5;
const ElementPart kParts[kPartCount] = {kMarkupPart, kAttributPart, kContentPart, kBrotherPart, kSonPart};

// The parts a member shared when it last joined, by field.
using Shared = std::array<const void*, kPartCount>;

struct CopyGroup
{
    std::mutex m_mutex;
    std::unordered_map<const Element*, Shared> m_mMembers;
    // Each shared part to the members whose record names it; a member that
    // wrote another value into the field since is taken out when found.
    std::unordered_map<const void*, std::unordered_set<const Element*>> m_mSharers;
};

// Elements to their groups, in shards by address, each with its own lock;
// a shard serves the slots of g_aGroupedSlots that are equal modulo kShards,
// and its lock guards their counters' changes.
constexpr std::size_t kShards = 64;

struct Shard
{
    std::mutex m_mutex;
    std::unordered_map<const Element*, CopyGroup*> m_mGroups;
};

Shard* Shards()
{
    // Never destroyed: elements may die in static destructors.
    static Shard* shards = new Shard[kShards];
    return shards;
}

Shard& ShardOf(std::size_t slot)
{
    return Shards()[slot % kShards];
}

// Records element as a member of group; the shard's lock is held.
void MapLocked(Shard& shard, std::size_t slot, const Element& element, CopyGroup* group)
{
    shard.m_mGroups[&element] = group;
    g_aGroupedSlots[slot].fetch_add(1, std::memory_order_relaxed);
    g_uiGroupedElements.fetch_add(1, std::memory_order_relaxed);
}

// The group of source, made (with source recorded in it) when it has none.
CopyGroup* GroupOfOrNew(const Element& source)
{
    const std::size_t slot = GroupSlotOf(source);
    Shard& shard = ShardOf(slot);
    std::lock_guard<std::mutex> lock(shard.m_mutex);
    auto it = shard.m_mGroups.find(&source);
    if (it != shard.m_mGroups.end())
        return it->second;
    CopyGroup* group = new CopyGroup();
    MapLocked(shard, slot, source, group);
    return group;
}

void Map(const Element& element, CopyGroup* group)
{
    const std::size_t slot = GroupSlotOf(element);
    Shard& shard = ShardOf(slot);
    std::lock_guard<std::mutex> lock(shard.m_mutex);
    MapLocked(shard, slot, element, group);
}

CopyGroup* GroupOf(const Element& element)
{
    if (!MaybeGrouped(element))
        return nullptr;
    Shard& shard = ShardOf(GroupSlotOf(element));
    std::lock_guard<std::mutex> lock(shard.m_mutex);
    auto it = shard.m_mGroups.find(&element);
    return it == shard.m_mGroups.end() ? nullptr : it->second;
}

// Forgets element's group and gives it back, or null when it has none.
CopyGroup* Unmap(const Element& element)
{
    if (!MaybeGrouped(element))
        return nullptr;
    const std::size_t slot = GroupSlotOf(element);
    Shard& shard = ShardOf(slot);
    std::lock_guard<std::mutex> lock(shard.m_mutex);
    auto it = shard.m_mGroups.find(&element);
    if (it == shard.m_mGroups.end())
        return nullptr;
    CopyGroup* group = it->second;
    shard.m_mGroups.erase(it);
    g_aGroupedSlots[slot].fetch_sub(1, std::memory_order_relaxed);
    g_uiGroupedElements.fetch_sub(1, std::memory_order_relaxed);
    return group;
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

// Puts value (a string for the three strings, an element for brother and
// son, or null) into element's field for part.
void SetPart(Element& element, ElementPart part, void* value)
{
    switch (part)
    {
    case kMarkupPart:
        element.m_pMarkup = static_cast<ElementString*>(value);
        break;
    case kAttributPart:
        element.m_pAttribut = static_cast<ElementString*>(value);
        break;
    case kContentPart:
        element.m_pContent = static_cast<ElementString*>(value);
        break;
    case kBrotherPart:
        element.m_pBrother = static_cast<Element*>(value);
        break;
    case kSonPart:
        element.m_pSon = static_cast<Element*>(value);
        break;
    }
}

void ClearPart(Element& element, ElementPart part)
{
    SetPart(element, part, nullptr);
}

Shared PartsOf(const Element& element)
{
    Shared parts;
    for (int i = 0; i < kPartCount; ++i)
        parts[i] = PartOf(element, kParts[i]);
    return parts;
}

void AddSharer(CopyGroup& group, const void* part, const Element& member)
{
    if (part)
        group.m_mSharers[part].insert(&member);
}

void RemoveSharer(CopyGroup& group, const void* part, const Element& member)
{
    if (!part)
        return;
    auto it = group.m_mSharers.find(part);
    if (it == group.m_mSharers.end())
        return;
    it->second.erase(&member);
    if (it->second.empty())
        group.m_mSharers.erase(it);
}

// Whether a member (other than one already taken out) still holds part in
// the field for the part's index. Members found to hold something else
// there no longer share part: they are taken out for good, so each is
// looked at once for it.
bool AnotherHolds(CopyGroup& group, const void* part, int index)
{
    auto it = group.m_mSharers.find(part);
    if (it == group.m_mSharers.end())
        return false;
    std::unordered_set<const Element*>& sharers = it->second;
    for (auto sharer = sharers.begin(); sharer != sharers.end();)
    {
        if (PartOf(**sharer, kParts[index]) == part)
            return true;
        group.m_mMembers[*sharer][index] = nullptr;
        sharer = sharers.erase(sharer);
    }
    group.m_mSharers.erase(it);
    return false;
}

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

// Whether target is reachable from source through sons and brothers
// (source itself not counted). Walked with a stack of its own: a tree's
// depth never deepens the call stack.
bool Reaches(const Element& source, const Element& target)
{
    std::vector<const Element*> pending;
    if (source.m_pSon)
        pending.push_back(source.m_pSon);
    if (source.m_pBrother)
        pending.push_back(source.m_pBrother);
    while (!pending.empty())
    {
        const Element* node = pending.back();
        pending.pop_back();
        if (node == &target)
            return true;
        if (node->m_pSon)
            pending.push_back(node->m_pSon);
        if (node->m_pBrother)
            pending.push_back(node->m_pBrother);
    }
    return false;
}

} // namespace

std::atomic<std::size_t> g_uiGroupedElements{0};
std::atomic<std::uint32_t> g_aGroupedSlots[kGroupSlots];

void JoinCopyGroup(const Element& source, Element& copy)
{
    CopyGroup* group = GroupOfOrNew(source);
    {
        std::lock_guard<std::mutex> lock(group->m_mutex);
        // source shares what it holds now: a part it got since it last
        // joined starts to count, one it dropped stops.
        Shared& before = group->m_mMembers[&source];
        const Shared now = PartsOf(source);
        for (int i = 0; i < kPartCount; ++i)
        {
            if (before[i] != now[i])
            {
                RemoveSharer(*group, before[i], source);
                AddSharer(*group, now[i], source);
                before[i] = now[i];
            }
        }
        const Shared copied = PartsOf(copy);
        for (const void* part : copied)
            AddSharer(*group, part, copy);
        group->m_mMembers[&copy] = copied;
    }
    Map(copy, group);
}

void LeaveGroup(Element& element)
{
    CopyGroup* group = Unmap(element);
    if (!group)
        return;
    bool empty;
    {
        std::lock_guard<std::mutex> lock(group->m_mutex);
        auto it = group->m_mMembers.find(&element);
        if (it != group->m_mMembers.end())
        {
            const Shared shared = it->second;
            group->m_mMembers.erase(it);
            for (const void* part : shared)
                RemoveSharer(*group, part, element);
            // A part another member still holds stays with it.
            for (int i = 0; i < kPartCount; ++i)
            {
                const void* held = PartOf(element, kParts[i]);
                if (held && held == shared[i] && AnotherHolds(*group, held, i))
                    ClearPart(element, kParts[i]);
            }
        }
        empty = group->m_mMembers.empty();
    }
    if (empty)
        delete group;
}

void LeaveCopyGroupWithBrothers(Element& element)
{
    for (Element* node = &element; node; node = node->m_pBrother)
        LeaveCopyGroup(*node);
}

void ReplacePart(Element& element, ElementPart part, void* replacement)
{
    // The builder's common case: an empty field of an element no copy
    // shares; nothing to release, no one else reads the field.
    if (!PartOf(element, part) && !MaybeGrouped(element))
    {
        SetPart(element, part, replacement);
        return;
    }
    PartsHolder released;
    const void* held = PartOf(element, part);
    bool shared = false;
    {
        CopyGroup* group = GroupOf(element);
        // Under the group's lock, since other members read the field.
        std::unique_lock<std::mutex> lock;
        if (group)
        {
            lock = std::unique_lock<std::mutex>(group->m_mutex);
            auto it = group->m_mMembers.find(&element);
            if (it != group->m_mMembers.end())
            {
                const void* mine = it->second[part];
                it->second[part] = nullptr;
                RemoveSharer(*group, mine, element);
                shared = held && held == mine && AnotherHolds(*group, held, part);
            }
        }
        SetPart(element, part, replacement);
    }
    if (!shared)
        SetPart(released, part, const_cast<void*>(held)); // destroyed with the holder
}

bool AssignParts(Element& element, const Element& other)
{
    if (&element == &other)
        return true;
    if (Reaches(other, element))
    {
        DebugStream::acqFlux(nullptr)
            << "[Element::operator=] Error: the source contains this element; the assignment would make the "
               "element its own descendant and is refused"
            << dbgstrm_endl;
        return false;
    }
    LeaveCopyGroup(element);
    element.m_pMarkup = other.m_pMarkup;
    element.m_pAttribut = other.m_pAttribut;
    element.m_pContent = other.m_pContent;
    element.m_pBrother = other.m_pBrother;
    element.m_pSon = other.m_pSon;
    JoinCopyGroup(other, element);
    return true;
}

} // namespace velcore
