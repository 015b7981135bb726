#pragma once
// Internal: the sharing of parts between an element and its copies.
//
// A copy (copy construction or a copying assignment) shares its source's
// five parts: markup, attribute, content, brother chain and son. The source
// and its copies form a copy group; each part is destroyed by the last
// member of the group that still holds it in the same field, so the members
// may be destroyed in any order. While no group exists anywhere, an
// element's destruction pays one atomic load for the check; while one does,
// a lookup under the registry's lock.
#include <velcore/Element.h>

#include <atomic>
#include <cstddef>

namespace velcore {

// The number of elements in copy groups, for AnyCopyGroup.
extern std::atomic<std::size_t> g_uiGroupedElements;

// Whether any copy group exists: the cheap test that lets the common
// destruction skip the registry. Relaxed is enough: an element handed from
// the thread that copied it to the one that destroys it is handed with a
// synchronisation that also carries the count.
inline bool AnyCopyGroup()
{
    return g_uiGroupedElements.load(std::memory_order_relaxed) != 0;
}

enum ElementPart
{
    kMarkupPart,
    kAttributPart,
    kContentPart,
    kBrotherPart,
    kSonPart
};

// The part in element's field for part.
const void* PartOf(const Element& element, ElementPart part);
// Sets element's field for part to null.
void ClearPart(Element& element, ElementPart part);

// Puts copy into source's copy group (making one when source has none);
// copy's fields hold source's parts.
void JoinCopyGroup(const Element& source, Element& copy);

// Whether another member of element's copy group holds element's part in
// the same field. False for a null part and for an element in no group.
bool IsSharedWithCopy(const Element& element, ElementPart part);

// Takes element out of its copy group, if it is in one. Each field whose
// part another member still holds is cleared, so that what element holds
// afterwards is its own to destroy.
void LeaveCopyGroup(Element& element);

// Destroys one part of element, unless a copy of element still holds it,
// and clears its field.
void ReleasePart(Element& element, ElementPart part);

// Element's copying assignment: element lets go of its parts as its
// destruction would (keeping those it takes again), then shares other's.
void AssignParts(Element& element, const Element& other);

// LeaveCopyGroup for element and then for each brother of its chain, in
// order, down to the first brother whose brother link a copy holds: from
// there on the chain is that copy's.
void LeaveCopyGroupWithBrothers(Element& element);

} // namespace velcore
