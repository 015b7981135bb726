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
/// copies that still holds it, so they may be destroyed in any order.
class VELCORE_API Element
{
public:
    /// All five fields null.
    Element();
    /// Shares other's five parts.
    Element(const Element& other);
    /// Lets go of this element's parts as its destruction would (those that
    /// no copy holds are destroyed), then shares other's five parts.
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

    const ElementString* GetAttribut() const { return m_pAttribut; }
    const ElementString* GetContent() const { return m_pContent; }

    ElementString* m_pMarkup;
    ElementString* m_pAttribut;
    ElementString* m_pContent;
    Element* m_pBrother;
    Element* m_pSon;
};
