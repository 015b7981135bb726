// SPDX-License-Identifier: BSL-1.0
#include <velcore/XMLElementString.h>

#include "document/PrivateHeap.h"
#include "document/RetrievalLog.h"

#include <Poco/NumberParser.h>

#include <cstring>

// Keeps the text of an XML element beside a map of named strings and hands both out as text, int
// or double. The number readers go through RetrString first, so one lookup rule serves all three,
// then parse the text and log a failure before they return. Objects made with new come from a heap
// belonging to the class: the handle, count and locks here are shared by operator new, operator
// delete, GetLiveCount and GetHeap.
void* XMLElementString::m_hElementHeap = nullptr;
int XMLElementString::m_iCount = 0;
Poco::Mutex XMLElementString::m_mutex;

namespace {

const velcore::PrivateHeapTexts kHeapTexts = {
    "ELEMENT NEW ERROR: XMLString Heap creation failed!\n",
    "ELEMENT NEW ERROR: XMLString HeapAlloc failed !!!!\n",
    "ELEMENT NEW ERROR: XMLString HeapFree failed !!!!\n",
    "ELEMENT NEW ERROR: On devrait pas etre la !!!!\n",
};

// Guards the class's heap handle and count beside m_mutex (see PrivateHeap.h).
velcore::ClassLockWord g_heapLock;

const char* const kIntAlert = "XMLString::RetrInt: unable to retrieve int!!!";
const char* const kIntNotFound = "ERROR: XMLString::RetrInt: unable to retrieve int!!!\n";
// Differs from kIntNotFound only by the second space after the colon, which is all that tells a
// parse failure from a failed lookup in this text; the float pair works alike.
const char* const kIntNotNumber = "ERROR: XMLString::RetrInt:  unable to retrieve int!!!\n";
const char* const kFloatAlert = "XMLString::RetrFloat: unable to retrieve float!!!";
const char* const kFloatNotFound = "ERROR: XMLString::RetrFloat: unable to retrieve float!!!\n";
const char* const kFloatNotNumber = "ERROR: XMLString::RetrFloat:  unable to retrieve float!!!\n";

} // namespace

XMLElementString::XMLElementString() {}

XMLElementString::XMLElementString(const std::string& text) : m_sText(text) {}

XMLElementString::XMLElementString(const XMLElementString& other)
    : ElementString(other), m_sText(other.m_sText), m_mAttributes(other.m_mAttributes)
{
}

void XMLElementString::operator=(const XMLElementString& other)
{
    m_sText = other.m_sText;
    if (&other != this)
        m_mAttributes = other.m_mAttributes;
}

XMLElementString::~XMLElementString() {}

// The pointer leads into m_sText, so it holds only until the text changes or the object goes.
// Despite the non-const type, nothing may be written through it.
char* XMLElementString::GetString() const
{
    return const_cast<char*>(m_sText.c_str());
}

// An empty name asks for the element's own text, other names for an entry of the map. A null or
// unknown name gives VELX_STATUS_FAILED and leaves value alone; an exception, such as a failed
// allocation while copying, ends as VELX_STATUS_NO_TEXT.
VELX_STATUS XMLElementString::RetrString(const char* name, std::string& value) const
{
    if (!name)
        return VELX_STATUS_FAILED;
    try
    {
        if (!*name)
        {
            value = m_sText;
            return VELX_STATUS_OK;
        }
        const auto it = m_mAttributes.find(name);
        if (it == m_mAttributes.end())
            return VELX_STATUS_FAILED;
        value = it->second;
        return VELX_STATUS_OK;
    }
    catch (...)
    {
        return VELX_STATUS_NO_TEXT;
    }
}

VELX_STATUS XMLElementString::RetrBString(std::string& value) const
{
    try
    {
        value = m_sText;
    }
    catch (...)
    {
        return VELX_STATUS_NO_TEXT;
    }
    return VELX_STATUS_OK;
}

// Every failure comes out as VELX_STATUS_FAILED, the VELX_STATUS_NO_TEXT of RetrString included,
// and value is written only after a successful parse.
VELX_STATUS XMLElementString::RetrInt(const char* name, int& value) const
{
    std::string text;
    if (RetrString(name, text) != VELX_STATUS_OK)
    {
        velcore::LogRetrievalFailure(kIntAlert, kIntNotFound);
        return VELX_STATUS_FAILED;
    }
    int number = 0;
    bool parsed = false;
    try
    {
        // The comma counts as a thousands separator: "1,234" gives 1234.
        parsed = Poco::NumberParser::tryParse(text, number, ',');
    }
    catch (...)
    {
    }
    if (!parsed)
    {
        velcore::LogRetrievalFailure(kIntAlert, kIntNotNumber);
        return VELX_STATUS_FAILED;
    }
    value = number;
    return VELX_STATUS_OK;
}

VELX_STATUS XMLElementString::RetrFloat(const char* name, double& value) const
{
    std::string text;
    if (RetrString(name, text) != VELX_STATUS_OK)
    {
        velcore::LogRetrievalFailure(kFloatAlert, kFloatNotFound);
        return VELX_STATUS_FAILED;
    }
    double number = 0;
    bool parsed = false;
    try
    {
        // The point marks the decimals and commas separate thousands: "1,234.5" gives 1234.5.
        parsed = Poco::NumberParser::tryParseFloat(text, number, '.', ',');
    }
    catch (...)
    {
    }
    if (!parsed)
    {
        velcore::LogRetrievalFailure(kFloatAlert, kFloatNotNumber);
        return VELX_STATUS_FAILED;
    }
    value = number;
    return VELX_STATUS_OK;
}

bool XMLElementString::operator==(const char* s) const
{
    return s && m_sText == s;
}

// Hands out the live map: a change made through the reference shows in the next RetrString.
std::map<std::string, std::string>& XMLElementString::GetMap()
{
    return m_mAttributes;
}

// Being noexcept, it may return null, and a new expression then gives null without running the
// constructor, so callers must test the result. The values in kHeap are repeated in the other
// three heap functions and must stay alike.
void* XMLElementString::operator new(std::size_t size) noexcept
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kXmlStringHeap};
    return velcore::PrivateHeapAllocate<sizeof(XMLElementString)>(kHeap, size);
}

void XMLElementString::operator delete(void* p) noexcept
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kXmlStringHeap};
    velcore::PrivateHeapRelease(kHeap, p);
}

int XMLElementString::GetLiveCount()
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kXmlStringHeap};
    return velcore::PrivateHeapCount(kHeap);
}

void* XMLElementString::GetHeap()
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kXmlStringHeap};
    return velcore::PrivateHeapHandle(kHeap);
}
