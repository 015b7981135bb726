// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: the tree operations that both element families share.
#include <velcore/Element.h>

class SetOfStrings;

namespace velcore {

// The first son of element, in order, whose markup equals name.
Element* SelectSonOf(const Element& element, const char* name);

// Element2StrNode of element and of each of its following brothers.
void ListElementAndBrothers(const Element& element, SetOfStrings& lines, int level);

// Appends element's own line, then its sons' listing one level deeper.
void ListElementNode(const Element& element, SetOfStrings& lines, int level);

// Destroys what element owns, in this order: attribute and content, the
// brothers that follow it (each brother's son first; beforeBrotherDies is
// called on each brother once its links are cleared), its son, its markup.
// Nothing is recursed into: the sons wait for the outermost walk of the
// thread, which destroys them one after the other, so a tree of any depth
// is destroyed on a stack of fixed depth. Parts that a copy of
// element still holds are left to that copy (see ElementSharing.h); the
// fields are null afterwards. The memory of what it destroys goes back to
// the private heaps at once, or in groups where they must be locked
// (DeferredReleases), all of it before the outermost walk returns.
void DestroyOwnedParts(Element& element, void (*beforeBrotherDies)(Element& brother));

// The copying assignment of an element from another tree: other's brother
// assigned to this element's brother, then other's son to its son, each
// only where both exist. element's own fields stay.
void AssignBrotherAndSon(Element& element, const Element& other);

// Clears the builder data of an XMLElement before it dies; other elements
// are left alone.
void ClearXmlBuilderData(Element& element);

} // namespace velcore
