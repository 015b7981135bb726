#include "document/ElementTree.h"
#include "document/PrivateHeap.h"

#include <velcore/XMLElement.h>

#include <VelCtxt/SetOfStrings.h>

#include <string>
#include <utility>

namespace velcore {

Element* SelectSonOf(const Element& element, const char* name)
{
    for (Element* son = element.m_pSon; son; son = son->m_pBrother)
        if (son->IsMarkupEqual(name))
            return son;
    return nullptr;
}

void ListElementAndBrothers(const Element& element, SetOfStrings& lines, int level)
{
    for (const Element* node = &element; node; node = node->m_pBrother)
        node->Element2StrNode(lines, level);
}

void ListElementNode(const Element& element, SetOfStrings& lines, int level)
{
    std::string line;
    for (int i = 0; i < level; ++i)
        line += "|___";
    std::string text;
    if (element.m_pMarkup && element.m_pMarkup->RetrBString(text) == VELX_STATUS_OK)
    {
        line += text;
        if (element.m_pAttribut && element.m_pAttribut->RetrBString(text) == VELX_STATUS_OK)
            line += "(" + text + ")";
        if (element.m_pContent && element.m_pContent->RetrBString(text) == VELX_STATUS_OK)
            line += "=" + text;
    }
    lines += line;
    if (element.m_pSon)
        element.m_pSon->Element2Str(lines, level + 1);
}

namespace {

// The five parts of an element, taken out of its fields.
struct Parts
{
    ElementString* m_pMarkup = nullptr;
    ElementString* m_pAttribut = nullptr;
    ElementString* m_pContent = nullptr;
    Element* m_pBrother = nullptr;
    Element* m_pSon = nullptr;
};

Parts TakeParts(Element& element)
{
    Parts parts{element.m_pMarkup, element.m_pAttribut, element.m_pContent, element.m_pBrother, element.m_pSon};
    element.m_pMarkup = nullptr;
    element.m_pAttribut = nullptr;
    element.m_pContent = nullptr;
    element.m_pBrother = nullptr;
    element.m_pSon = nullptr;
    return parts;
}

// One part of element, taken out of its field.
Parts TakePart(Element& element, ElementPart part)
{
    Parts parts;
    switch (part)
    {
    case kMarkupPart:
        std::swap(parts.m_pMarkup, element.m_pMarkup);
        break;
    case kAttributPart:
        std::swap(parts.m_pAttribut, element.m_pAttribut);
        break;
    case kContentPart:
        std::swap(parts.m_pContent, element.m_pContent);
        break;
    case kBrotherPart:
        std::swap(parts.m_pBrother, element.m_pBrother);
        break;
    case kSonPart:
        std::swap(parts.m_pSon, element.m_pSon);
        break;
    }
    return parts;
}

void DestroyPartsNow(const Parts& parts, void (*beforeBrotherDies)(Element& brother))
{
    delete parts.m_pAttribut;
    delete parts.m_pContent;

    Element* brother = parts.m_pBrother;
    while (brother)
    {
        // A brother with copies keeps for them what they share, the rest
        // of the chain included.
        LeaveCopyGroup(*brother);
        Element* next = brother->m_pBrother;
        delete brother->m_pSon;
        brother->m_pSon = nullptr;
        brother->m_pBrother = nullptr;
        if (beforeBrotherDies)
            beforeBrotherDies(*brother);
        delete brother;
        brother = next;
    }

    delete parts.m_pSon;
    delete parts.m_pMarkup;
}

// The outermost walk of a thread keeps the waiting releases in its frame;
// not inlined, so the walks nested in it do not carry that space.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void DestroyPartsGroupingReleases(const Parts& parts, void (*beforeBrotherDies)(Element& brother))
{
    const DeferredReleases releases;
    DestroyPartsNow(parts, beforeBrotherDies);
}

// A tree's nodes and strings go back to their heaps in groups.
void DestroyParts(const Parts& parts, void (*beforeBrotherDies)(Element& brother))
{
    if (DeferredReleases::Active())
        DestroyPartsNow(parts, beforeBrotherDies);
    else
        DestroyPartsGroupingReleases(parts, beforeBrotherDies);
}

} // namespace

void DestroyOwnedParts(Element& element, void (*beforeBrotherDies)(Element& brother))
{
    LeaveCopyGroup(element);
    DestroyParts(TakeParts(element), beforeBrotherDies);
}

void ReleasePart(Element& element, ElementPart part)
{
    if (!PartOf(element, part))
        return;
    const bool shared = IsSharedWithCopy(element, part);
    const Parts released = TakePart(element, part);
    if (!shared)
        DestroyParts(released, &ClearXmlBuilderData);
}

void AssignParts(Element& element, const Element& other)
{
    if (&element == &other)
        return;
    LeaveCopyGroup(element);
    Parts old = TakeParts(element);
    element.m_pMarkup = other.m_pMarkup;
    element.m_pAttribut = other.m_pAttribut;
    element.m_pContent = other.m_pContent;
    element.m_pBrother = other.m_pBrother;
    element.m_pSon = other.m_pSon;
    JoinCopyGroup(other, element);
    // What element takes again is not for destruction.
    if (old.m_pMarkup == element.m_pMarkup)
        old.m_pMarkup = nullptr;
    if (old.m_pAttribut == element.m_pAttribut)
        old.m_pAttribut = nullptr;
    if (old.m_pContent == element.m_pContent)
        old.m_pContent = nullptr;
    if (old.m_pBrother == element.m_pBrother)
        old.m_pBrother = nullptr;
    if (old.m_pSon == element.m_pSon)
        old.m_pSon = nullptr;
    DestroyParts(old, &ClearXmlBuilderData);
}

void AssignBrotherAndSon(Element& element, const Element& other)
{
    if (element.m_pBrother && other.m_pBrother)
        element.m_pBrother->Element::operator=(*other.m_pBrother);
    if (element.m_pSon && other.m_pSon)
        element.m_pSon->Element::operator=(*other.m_pSon);
}

void ClearXmlBuilderData(Element& element)
{
    if (auto* xml = dynamic_cast<XMLElement*>(&element))
        xml->m_pBuilderData = nullptr;
}

} // namespace velcore
