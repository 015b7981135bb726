// SPDX-License-Identifier: BSL-1.0
#include "document/ElementTree.h"
#include "document/ElementSharing.h"
#include "document/PrivateHeap.h"

#include <velcore/XMLElement.h>

#include <VelCtxt/SetOfStrings.h>

#include <string>
#include <vector>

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

// The sons waiting for the outermost destruction walk of this thread, or
// null while none runs. In the initial TLS block where the platform has one.
#if defined(__ELF__)
thread_local std::vector<Element*>* t_pPendingSons __attribute__((tls_model("initial-exec"))) = nullptr;
#else
thread_local std::vector<Element*>* t_pPendingSons = nullptr;
#endif

// Destroys son (not null) once the outermost walk gets to it, so that a
// tree's depth never deepens the stack; at once when it cannot wait.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void DestroySonLater(Element* son) noexcept
{
    if (t_pPendingSons)
    {
        try
        {
            t_pPendingSons->push_back(son);
            return;
        }
        catch (...)
        {
        }
    }
    delete son;
}

// Most nodes have no son: that case stays in the walk.
inline void DestroySon(Element* son) noexcept
{
    if (son)
        DestroySonLater(son);
}

// The destruction walk: attribute and content, the brother chain (each
// brother's son first), the son, the markup. Sons are handed to DestroySon.
void DestroyWalk(Element& element, void (*beforeBrotherDies)(Element& brother))
{
    delete element.m_pAttribut;
    element.m_pAttribut = nullptr;
    delete element.m_pContent;
    element.m_pContent = nullptr;

    Element* brother = element.m_pBrother;
    element.m_pBrother = nullptr;
    while (brother)
    {
        Element* next = brother->m_pBrother;
        DestroySon(brother->m_pSon);
        brother->m_pSon = nullptr;
        brother->m_pBrother = nullptr;
        if (beforeBrotherDies)
            beforeBrotherDies(*brother);
        delete brother;
        brother = next;
    }

    DestroySon(element.m_pSon);
    element.m_pSon = nullptr;
    delete element.m_pMarkup;
    element.m_pMarkup = nullptr;
}

// The outermost walk of a thread: it destroys the sons the walks hand over
// one after the other, and gives the tree's memory back to the heaps in
// groups. Not inlined, so the walks nested in it do not carry its frame.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void DestroyTree(Element& element, void (*beforeBrotherDies)(Element& brother))
{
    const DeferredReleases releases;
    std::vector<Element*> pending;
    t_pPendingSons = &pending;
    DestroyWalk(element, beforeBrotherDies);
    while (!pending.empty())
    {
        Element* son = pending.back();
        pending.pop_back();
        delete son;
    }
    t_pPendingSons = nullptr;
}

} // namespace

void DestroyOwnedParts(Element& element, void (*beforeBrotherDies)(Element& brother))
{
    // Copies keep what they share, the rest of a brother chain included;
    // the walk then destroys what is left. No group can come to include
    // this tree while it is being destroyed.
    if (AnyCopyGroup())
        LeaveCopyGroupWithBrothers(element);
    if (t_pPendingSons)
        DestroyWalk(element, beforeBrotherDies);
    else
        DestroyTree(element, beforeBrotherDies);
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
