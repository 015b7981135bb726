// SPDX-License-Identifier: BSL-1.0
#include <velcore/XMLElement.h>
#include <velcore/XMLElementString.h>

#include "document/ElementSharing.h"
#include "document/ElementTree.h"
#include "document/PrivateHeap.h"

#include <cstring>

// Builds element nodes whose markup is an XMLElementString made from a std::string, with builder
// data beside the parts of the Element base. Tree work goes to that base and the shared velcore
// functions, while this class copies the builder data itself and names the function that clears it
// on destruction. Objects made with new come from the class's own heap, through the handle, count
// and mutex defined here.
void* XMLElement::m_hElementHeap = nullptr;
int XMLElement::m_iCount = 0;
Poco::Mutex XMLElement::m_mutex;

namespace {

const velcore::PrivateHeapTexts kHeapTexts = {
    "ELEMENT NEW ERROR: XMLElement Heap creation failed!\n",
    "ELEMENT NEW ERROR: XMLElement HeapAlloc failed !!!!\n",
    "ELEMENT NEW ERROR: XMLElement HeapFree failed !!!!\n",
    "ELEMENT DELETE ERROR: XMLElement delete error !!!!\n",
};

// Guards the class's heap handle and count beside m_mutex (see PrivateHeap.h).
velcore::ClassLockWord g_heapLock;

// Turns an exception from building the markup into null, so that the element's constructor still
// completes; code that uses m_pMarkup must allow for null.
XMLElementString* NewMarkup(const std::string& name)
{
    try
    {
        return new XMLElementString(name);
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

XMLElement::XMLElement() : m_pBuilderData(nullptr)
{
    m_pMarkup = NewMarkup("EMPTY");
}

XMLElement::XMLElement(const std::string& name) : m_pBuilderData(nullptr)
{
    m_pMarkup = NewMarkup(name);
}

XMLElement::XMLElement(const XMLElement& other) : Element(other), m_pBuilderData(other.m_pBuilderData) {}

XMLElement& XMLElement::operator=(const XMLElement& other)
{
    // The builder data follows only when AssignParts returns true; otherwise this assignment
    // leaves the element's own in place.
    if (velcore::AssignParts(*this, other))
        m_pBuilderData = other.m_pBuilderData;
    return *this;
}

// Chosen for a right-hand side typed as Element, whose builder data, if it has some, is not read
// here.
void XMLElement::operator=(const Element& other)
{
    velcore::AssignBrotherAndSon(*this, other);
}

XMLElement::~XMLElement()
{
    velcore::DestroyOwnedParts(*this, &velcore::ClearXmlBuilderData);
}

bool XMLElement::IsMarkupEqual(const char* name) const
{
    if (!m_pMarkup || !name)
        return false;
    // The text is only compared, not released, whereas SgmlElement deletes the copy it gets.
    const char* text = m_pMarkup->GetString();
    return text && std::strcmp(text, name) == 0;
}

void XMLElement::Element2Str(SetOfStrings& lines, int level) const
{
    velcore::ListElementAndBrothers(*this, lines, level);
}

void XMLElement::Element2StrNode(SetOfStrings& lines, int level) const
{
    velcore::ListElementNode(*this, lines, level);
}

Element* XMLElement::SelectSon(const char* name) const
{
    return velcore::SelectSonOf(*this, name);
}

void XMLElement::DeleteElemNodeInSpace(Element* node)
{
    // The son replaced is node's, not this object's; a null node is ignored.
    if (node)
        velcore::ReplacePart(*node, velcore::kSonPart, nullptr);
}

void* XMLElement::operator new(std::size_t size) noexcept
{
    // Each kHeap of this class must bind the same members and lock word, since that one lock
    // guards the one heap and its count.
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kXmlElementHeap};
    return velcore::PrivateHeapAllocate<sizeof(XMLElement)>(kHeap, size);
}

void XMLElement::operator delete(void* p) noexcept
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kXmlElementHeap};
    velcore::PrivateHeapRelease(kHeap, p);
}

int XMLElement::GetLiveCount()
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kXmlElementHeap};
    return velcore::PrivateHeapCount(kHeap);
}

void* XMLElement::GetHeap()
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kXmlElementHeap};
    return velcore::PrivateHeapHandle(kHeap);
}
