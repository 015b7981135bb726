// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: the sharing of parts between an element and its copies.
//
// A copy (copy construction or a copying assignment) shares its source's
// five parts: markup, attribute, content, brother chain and son. The source
// and its copies form a copy group. The group records, for each member, the
// parts it shared when it last joined, and for each part how many members
// share it. A part is destroyed by the last member that shares it and still
// holds it in the same field; a member that dropped a part (the builder
// wrote the field, or SetContent replaced it) no longer counts for it, and
// a part a member got after joining is its own.
//
// When a member goes while it holds a shared part, the group looks for a
// member that still holds it, reading that member's field under the
// group's mutex; a member found holding something else is taken out of
// that part's sharers for good, so the cost stays linear. The library's
// own writes to a member's fields (SetAttribut, SetContent,
// DeleteElemNodeInSpace, destruction) take the same mutex, so copies of
// one tree may change through those and die on different threads; a
// builder's own writes to a field must not meet another member's
// destruction, copy or assignment on another thread. Finding an element's group costs one relaxed load while no
// group exists anywhere, and one more while none exists near the element's
// address (a table of counters by address); only then a lookup under one
// of several registry locks.
#include <velcore/Element.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velcore {

// The number of elements in copy groups, for AnyCopyGroup.
extern std::atomic<std::size_t> g_uiGroupedElements;

// For each slot of a table by address, the number of grouped elements whose
// address falls into it: a zero tells without a lock that an element is in
// no group.
constexpr std::size_t kGroupSlots = 4096;
extern std::atomic<std::uint32_t> g_aGroupedSlots[kGroupSlots];

// Whether any copy group exists: the cheap test that lets the common
// destruction skip the registry. Relaxed is enough: an element handed from
// the thread that copied it to the one that destroys it is handed with a
// synchronisation that also carries the count.
inline bool AnyCopyGroup()
{
    return g_uiGroupedElements.load(std::memory_order_relaxed) != 0;
}

// The slot of element's address in g_aGroupedSlots.
inline std::size_t GroupSlotOf(const Element& element)
{
    std::uint64_t x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&element));
    x ^= x >> 29;
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x >> 52); // 12 bits: kGroupSlots
}

// False only when element is certainly in no group.
inline bool MaybeGrouped(const Element& element)
{
    return AnyCopyGroup() && g_aGroupedSlots[GroupSlotOf(element)].load(std::memory_order_relaxed) != 0;
}

enum ElementPart
{
    kMarkupPart,
    kAttributPart,
    kContentPart,
    kBrotherPart,
    kSonPart
};

// Puts copy into source's copy group (making one when source has none);
// copy's fields hold source's parts.
void JoinCopyGroup(const Element& source, Element& copy);

// Takes element out of its copy group, if it is in one. Each field whose
// part another member still shares is cleared, so that what element holds
// afterwards is its own.
void LeaveGroup(Element& element);
inline void LeaveCopyGroup(Element& element)
{
    if (MaybeGrouped(element))
        LeaveGroup(element);
}

// LeaveCopyGroup for element and then for each brother of its chain, in
// order, down to the first brother whose brother link a copy holds: from
// there on the chain is that copy's.
void LeaveCopyGroupWithBrothers(Element& element);

// Puts replacement (a string for the three strings, an element for brother
// and son, or null) into element's field for part, and destroys what was
// there unless a copy of element still holds it. The field is written under
// the group's lock: other members read it.
void ReplacePart(Element& element, ElementPart part, void* replacement);

// ReplacePart with its common case inline: field (element's own field for
// part) is empty and no copy shares element, so it is simply written.
template <class T>
inline void ReplaceField(Element& element, T*& field, ElementPart part, T* replacement)
{
    if (!field && !MaybeGrouped(element))
        field = replacement;
    else
        ReplacePart(element, part, replacement);
}

// Element's copying assignment: element takes other's five parts and
// shares them with other. It frees nothing it held before: a caller may
// still hold those parts (a builder that hoists a son into its father, or
// keeps the brothers to link them again). An assignment that would make
// element reachable from itself (other reaches element through its sons
// and brothers) is refused with a message, and element stays as it was:
// the result is false then.
bool AssignParts(Element& element, const Element& other);

} // namespace velcore
