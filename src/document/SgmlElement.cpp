// SPDX-License-Identifier: BSL-1.0
#include <velcore/SgmlElement.h>
#include <velcore/SgmlString.h>

#include "document/ElementSharing.h"
#include "document/ElementTree.h"
#include "document/PrivateHeap.h"

#include <cstring>

// Builds element nodes whose markup, attribute and content, as set here, are SgmlString slices of
// text the caller keeps, so that text must outlive them. Copying, destroying, listing and
// searching go to the Element base and the shared velcore functions, which get the element itself
// as their argument. Objects made with new come from the class's own heap, through the handle,
// count and mutex defined here.
void* SgmlElement::m_hElementHeap = nullptr;
int SgmlElement::m_iCount = 0;
Poco::Mutex SgmlElement::m_mutex;

namespace {

// Filled by position, in the field order of PrivateHeapTexts: creation, allocation, free, release
// error.
const velcore::PrivateHeapTexts kHeapTexts = {
    "ELEMENT NEW ERROR: SgmlElement Heap creation failed!\n",
    "ELEMENT NEW ERROR: SgmlElement HeapAlloc failed !!!!\n",
    "ELEMENT NEW ERROR: SgmlElement HeapFree failed !!!!\n",
    "ELEMENT DELETE ERROR: SgmlElement delete error !!!!\n",
};

// Guards the class's heap handle and count beside m_mutex (see PrivateHeap.h).
velcore::ClassLockWord g_heapLock;

// Static, as the markup slice of a default element keeps a pointer to it and no copy.
const char kEmptyMarkup[] = "EMPTY";

} // namespace

SgmlElement::SgmlElement()
{
    // 5 is the length of the text without its terminator. SgmlString's operator new returns null
    // on failure, so m_pMarkup can be null.
    m_pMarkup = new SgmlString(kEmptyMarkup, 5);
}

SgmlElement::SgmlElement(const char* start, long length)
{
    m_pMarkup = new SgmlString(start, length);
}

SgmlElement::SgmlElement(const SgmlElement& other) : Element(other) {}

SgmlElement& SgmlElement::operator=(const SgmlElement& other)
{
    Element::operator=(other);
    return *this;
}

// Chosen when the right-hand side is typed as Element; another SgmlElement goes through
// Element::operator= above.
void SgmlElement::operator=(const Element& other)
{
    velcore::AssignBrotherAndSon(*this, other);
}

SgmlElement::~SgmlElement()
{
    velcore::DestroyOwnedParts(*this, nullptr);
}

bool SgmlElement::IsMarkupEqual(const char* name) const
{
    if (!m_pMarkup || !name)
        return false;
    // GetString gives a new[] copy, to be deleted here; null means that memory ran out.
    char* text = m_pMarkup->GetString();
    if (!text)
        return false;
    const bool equal = std::strcmp(text, name) == 0;
    delete[] text;
    return equal;
}

void SgmlElement::Element2Str(SetOfStrings& lines, int level) const
{
    velcore::ListElementAndBrothers(*this, lines, level);
}

void SgmlElement::Element2StrNode(SetOfStrings& lines, int level) const
{
    velcore::ListElementNode(*this, lines, level);
}

Element* SgmlElement::SelectSon(const char* name) const
{
    return velcore::SelectSonOf(*this, name);
}

void SgmlElement::SetAttribut(const char* start, long length)
{
    // If no SgmlString can be allocated, ReplaceField is handed null.
    velcore::ReplaceField(*this, m_pAttribut, velcore::kAttributPart, static_cast<ElementString*>(new SgmlString(start, length)));
}

void SgmlElement::SetContent(const char* start, long length)
{
    velcore::ReplaceField(*this, m_pContent, velcore::kContentPart, static_cast<ElementString*>(new SgmlString(start, length)));
}

void SgmlElement::DeleteElemNodeInSpace(Element* node)
{
    // The son replaced is node's, not this object's.
    if (node)
        velcore::ReplacePart(*node, velcore::kSonPart, nullptr);
}

void* SgmlElement::operator new(std::size_t size) noexcept
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kSgmlElementHeap};
    return velcore::PrivateHeapAllocate<sizeof(SgmlElement)>(kHeap, size);
}

void SgmlElement::operator delete(void* p) noexcept
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kSgmlElementHeap};
    velcore::PrivateHeapRelease(kHeap, p);
}

int SgmlElement::GetLiveCount()
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kSgmlElementHeap};
    return velcore::PrivateHeapCount(kHeap);
}

void* SgmlElement::GetHeap()
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kSgmlElementHeap};
    return velcore::PrivateHeapHandle(kHeap);
}
