#pragma once
// Internal: the sharing of parts between an element and its copies.
//
// A copy (copy construction or a copying assignment) shares its source's
// five parts: markup, attribute, content, brother chain and son. The source
// and its copies form a copy group; each part is destroyed by the last
// member of the group that still holds it in the same field, so the members
// may be destroyed in any order. Elements never copied are in no group and
// pay one atomic load for the check.
#include <velcore/Element.h>

namespace velcore {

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

} // namespace velcore
