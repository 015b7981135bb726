// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/ElementString.h>
#include <velcore/VelCoreExport.h>

class SetOfStrings;

/// A node of a parsed document: a markup (its tag name), the attribute text
/// of its start tag, its content, its first son and its next brother.
///
/// The tree builder reads and writes the five fields directly. An element
/// owns its strings, its son and the chain of brothers that follows it.
/// Copies (copy construction and the copying assignments) copy the pointers
/// and so share every string and node with their source. Ownership is
/// shared with them: a part is destroyed by the last of the source and its
/// copies that still holds it, so they may be destroyed in any order, and
/// on different threads. A part a copy gets afterwards (SetContent, or the
/// builder writing a field) is that copy's own.
/// \ingroup document
class VELCORE_API Element
{
public:
    /// All five fields null.
    Element();
    /// Shares other's five parts.
    Element(const Element& other);
    /// Copies other's five fields and shares them with other. Frees nothing
    /// this element held before: those parts are the caller's, who may still
    /// hold them (a son hoisted into its father, brothers linked again).
    /// Refused, with a message on the default debug stream, when other
    /// reaches this element through its sons and brothers: the element
    /// would become its own descendant.
    Element& operator=(const Element& other);
    /// Destroys nothing: the concrete classes destroy what they own.
    virtual ~Element();

    /// True when the markup's text equals name exactly (false without one).
    virtual bool IsMarkupEqual(const char* name) const = 0;
    /// Appends the listing of this element and each of its following
    /// brothers, in order, at level.
    virtual void Element2Str(SetOfStrings& lines, int level) const = 0;
    /// Appends the line of this element ("|___" level times, the markup, the
    /// attribute in brackets, "=" and the content), then its sons' listing
    /// one level deeper.
    virtual void Element2StrNode(SetOfStrings& lines, int level) const = 0;
    /// The first son, in order, whose markup equals name; null if none.
    virtual Element* SelectSon(const char* name) const = 0;

    /// The attribute text of the start tag; null when there is none.
    const ElementString* GetAttribut() const { return m_pAttribut; }
    /// The content text; null when there is none.
    const ElementString* GetContent() const { return m_pContent; }

    /// The tag name; null when it could not be allocated.
    ElementString* m_pMarkup;
    /// The unparsed attribute text of the start tag, or null.
    ElementString* m_pAttribut;
    /// The content text, or null.
    ElementString* m_pContent;
    /// The next node under the same father, or null.
    Element* m_pBrother;
    /// The first child, or null.
    Element* m_pSon;
};
