// SPDX-License-Identifier: BSL-1.0
#include <velcore/SgmlString.h>

#include "document/PrivateHeap.h"
#include "document/RetrievalLog.h"

#include <Poco/NumberParser.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>

// Reads values out of markup text through slices, each a start pointer and a length into a buffer
// it does not own. SeekSubstring finds a name, RetrSgmlString narrows the slice to the value after
// the name and '=', and the typed retrievals turn that piece into a string, int, long or double
// through a temporary terminated copy. The buffer must stay alive and in place as long as a slice
// of it is in use, copied slices included.
void* SgmlString::m_hElementHeap = nullptr;
int SgmlString::m_iCount = 0;
Poco::Mutex SgmlString::m_mutex;

namespace {

const velcore::PrivateHeapTexts kHeapTexts = {
    "ELEMENT NEW ERROR: SgmlString Heap creation failed!\n",
    "ELEMENT NEW ERROR: SgmlString HeapAlloc failed !!!!\n",
    "ELEMENT NEW ERROR: SgmlString HeapFree failed !!!!\n",
    "ELEMENT NEW ERROR: On devrait pas etre la !!!!\n",
};

// Guards the class's heap handle and count beside m_mutex (see PrivateHeap.h).
velcore::ClassLockWord g_heapLock;

const char* const kIntAlert = "SgmlString::RetrInt: unable to retrieve int!!!";
const char* const kIntNoText = "ERROR: SgmlString::RetrInt:  unable to retrieve int!!!\n";
const char* const kIntNotNumber = "ERROR: SgmlString::RetrInt: unable to retrieve int!!!\n";

bool EndsValue(char c)
{
    return c == '>' || c == '\n' || c == '\r';
}

// Owns a copy made by GetString.
struct Copy
{
    explicit Copy(char* text) : m_pText(text) {}
    ~Copy() { delete[] m_pText; }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    char* m_pText;
};

enum class Integer
{
    NoText,
    NotANumber,
    Number
};

// Sets value to parse(text) and tells whether that counts as a number: it
// is not 0, or the text starts with "0". Releases text, a copy from
// GetString.
template <class T, class Parse>
Integer ParseInteger(char* text, T& value, Parse parse)
{
    const Copy copy(text);
    if (!copy.m_pText)
        return Integer::NoText;
    // value is written even when the result is NotANumber: with atoi, "12px" gives 12 and Number,
    // "abc" gives 0 and NotANumber, "0" gives 0 and Number.
    value = parse(copy.m_pText);
    return value != 0 || copy.m_pText[0] == '0' ? Integer::Number : Integer::NotANumber;
}

} // namespace

SgmlString::SgmlString() : m_pStart(nullptr), m_lLength(0) {}

SgmlString::SgmlString(const char* start, long length) : m_pStart(start), m_lLength(length) {}

SgmlString::SgmlString(const SgmlString& other) : ElementString(other), m_pStart(other.m_pStart), m_lLength(other.m_lLength)
{
}

void SgmlString::operator=(const SgmlString& other)
{
    m_pStart = other.m_pStart;
    m_lLength = other.m_lLength;
}

SgmlString::~SgmlString() {}

// A null start or a length of 0 or less gives an empty string, so null means only that memory ran
// out. The caller releases the copy with delete[].
char* SgmlString::GetString() const
{
    const std::size_t length = m_pStart && m_lLength > 0 ? static_cast<std::size_t>(m_lLength) : 0;
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy)
        return nullptr;
    if (length)
        std::memcpy(copy, m_pStart, length);
    copy[length] = '\0';
    return copy;
}

// Reports the first match in position. An empty sought text matches at the start, and a NUL in the
// slice ends the search. A search that finds nothing leaves position at the start of the slice.
VELX_STATUS SgmlString::SeekSubstring(const char* sought, const char*& position) const
{
    if (!sought)
        return VELX_STATUS_FAILED;
    position = m_pStart;
    const std::size_t n = std::strlen(sought);
    if (n == 0)
        return VELX_STATUS_OK;
    if (!m_pStart || m_lLength <= 0 || static_cast<std::size_t>(m_lLength) <= n)
        return VELX_STATUS_FAILED;
    // Starting below last leaves a character after the match, which RetrSgmlString reads without a
    // bounds check. With 10 characters and n = 4, last is start + 6: the latest match covers
    // offsets 5 to 8, and offset 9 remains.
    const char* const last = m_pStart + (static_cast<std::size_t>(m_lLength) - n);
    const char first = sought[0];
    for (const char* p = m_pStart; p < last; ++p)
    {
        const char c = *p;
        if (c == first)
        {
            if (std::memcmp(p + 1, sought + 1, n - 1) == 0)
            {
                position = p;
                return VELX_STATUS_OK;
            }
        }
        else if (c == '\0')
            return VELX_STATUS_FAILED;
    }
    return VELX_STATUS_FAILED;
}

// Moves the start to the first c1 or c2 and keeps the end: in "ab=c" with '=' the start moves by 2
// and the length falls from 4 to 2. On failure the slice stays where the scan stopped.
VELX_STATUS SgmlString::StartAtChar(char c1, char c2)
{
    if (!m_pStart)
        return VELX_STATUS_FAILED;
    while (m_lLength >= 1)
    {
        const char c = *m_pStart;
        if (c == '\0')
            return VELX_STATUS_FAILED;
        if (c == c1 || c == c2)
            return VELX_STATUS_OK;
        ++m_pStart;
        --m_lLength;
    }
    return VELX_STATUS_FAILED;
}

// Sets valueString to the part of this slice that follows name and '='. With the name HREF, the
// slice A HREF="x y" B gives x y, of length 3. valueString must be an SgmlString, as the cast is
// unchecked; it changes only on success.
VELX_STATUS SgmlString::RetrSgmlString(const char* name, ElementString& valueString) const
{
    if (!name)
        return VELX_STATUS_FAILED;
    SgmlString& value = static_cast<SgmlString&>(valueString);
    if (!*name)
    {
        value = *this;
        return VELX_STATUS_OK;
    }
    const char* found = nullptr;
    if (SeekSubstring(name, found) != VELX_STATUS_OK)
        return VELX_STATUS_FAILED;
    // A match always has one more character of the slice after it.
    const char* const end = m_pStart + m_lLength;
    const char* p = found + std::strlen(name);
    if (*p != '=')
        return VELX_STATUS_FAILED;
    ++p;
    while (p < end && *p == ' ')
        ++p;
    if (p == end)
        return VELX_STATUS_FAILED;

    const char* stop;
    if (*p == '"')
    {
        const char* q = p + 1;
        while (q < end && *q != '"' && !EndsValue(*q))
            ++q;
        stop = q < end ? q + 1 : end;
    }
    else
    {
        if (*p == '>')
            return VELX_STATUS_FAILED;
        // An unquoted value runs to '>' or a line end, inner spaces included; those at its end are
        // dropped.
        const char* q = p;
        while (q < end && !EndsValue(*q))
            ++q;
        while (q > p && q[-1] == ' ')
            --q;
        if (q == p)
            return VELX_STATUS_FAILED;
        stop = q;
    }
    const char* first = p;
    if (*first == '"')
        ++first;
    // The comparison keeps a lone opening quote at the end of the slice from being taken for the
    // closing one, which would give a length of -1.
    if (stop > first && stop[-1] == '"')
        --stop;
    value.m_pStart = first;
    value.m_lLength = stop - first;
    return VELX_STATUS_OK;
}

VELX_STATUS SgmlString::RetrString(const char* name, std::string& value) const
{
    SgmlString piece;
    if (RetrSgmlString(name, piece) != VELX_STATUS_OK)
        return VELX_STATUS_FAILED;
    return piece.RetrBString(value);
}

VELX_STATUS SgmlString::RetrBString(std::string& value) const
{
    Copy text(GetString());
    if (!text.m_pText)
        return VELX_STATUS_NO_TEXT;
    try
    {
        // Assigned as a C string, so value ends at the first NUL in the slice.
        value = text.m_pText;
    }
    catch (...)
    {
        return VELX_STATUS_NO_TEXT;
    }
    return VELX_STATUS_OK;
}

// A name that is not found fails without a message; a piece that is found but cannot be read as a
// number is logged.
VELX_STATUS SgmlString::RetrInt(const char* name, int& value) const
{
    SgmlString piece;
    if (RetrSgmlString(name, piece) != VELX_STATUS_OK)
        return VELX_STATUS_FAILED;
    switch (ParseInteger(piece.GetString(), value, [](const char* text) { return std::atoi(text); }))
    {
    case Integer::NoText:
        velcore::LogRetrievalFailure(kIntAlert, kIntNoText);
        return VELX_STATUS_FAILED;
    case Integer::NotANumber:
        velcore::LogRetrievalFailure(kIntAlert, kIntNotNumber);
        return VELX_STATUS_FAILED;
    case Integer::Number:
        break;
    }
    return VELX_STATUS_OK;
}

VELX_STATUS SgmlString::RetrLong(const char* name, long& value) const
{
    SgmlString piece;
    if (RetrSgmlString(name, piece) != VELX_STATUS_OK)
        return VELX_STATUS_FAILED;
    // strtol rather than atol: a number outside long's range (32 bits on
    // Windows, 64 on Linux) is defined to give LONG_MAX or LONG_MIN.
    const Integer parsed =
        ParseInteger(piece.GetString(), value, [](const char* text) { return std::strtol(text, nullptr, 10); });
    // Unlike RetrInt, a failure here is not logged.
    return parsed == Integer::Number ? VELX_STATUS_OK : VELX_STATUS_FAILED;
}

VELX_STATUS SgmlString::RetrFloat(const char* name, double& value) const
{
    SgmlString piece;
    if (RetrSgmlString(name, piece) != VELX_STATUS_OK)
        return VELX_STATUS_FAILED;
    Copy copy(piece.GetString());
    if (!copy.m_pText)
        return VELX_STATUS_FAILED;
    try
    {
        std::string text(copy.m_pText);
        // Accepts a decimal comma: "3,14" becomes "3.14". Only the first comma is replaced.
        const std::string::size_type comma = text.find(',');
        if (comma != std::string::npos)
            text[comma] = '.';
        double number = 0;
        if (Poco::NumberParser::tryParseFloat(text, number, '.', ',') && number < DBL_MAX)
        {
            value = number;
            return VELX_STATUS_OK;
        }
        // strtod takes a leading number and ignores the rest, so "12cm" gives 12. It returns 0
        // when it finds no number, hence a 0 from it counts only for an empty text.
        number = std::strtod(text.c_str(), nullptr);
        if (number < DBL_MAX && (number != 0 || text.empty()))
        {
            value = number;
            return VELX_STATUS_OK;
        }
    }
    catch (...)
    {
    }
    return VELX_STATUS_FAILED;
}

// Moves the start and keeps the end: with a length of 10, a start moved 4 characters on leaves 6.
// p must point into the same buffer.
void SgmlString::SetStart(const char* p)
{
    if (!m_pStart)
    {
        // No end to keep.
        m_pStart = p;
        m_lLength = 0;
        return;
    }
    m_lLength += static_cast<long>(m_pStart - p);
    m_pStart = p;
}

void SgmlString::SetEnd(const char* p)
{
    if (!m_pStart)
        return;
    m_lLength = static_cast<long>(p - m_pStart);
}

bool SgmlString::operator==(const char* s) const
{
    if (!s)
        return false;
    const long length = m_pStart && m_lLength > 0 ? m_lLength : 0;
    // Testing for the end of s first keeps a shorter s from being read past its terminator, even
    // if the slice holds a NUL.
    for (long i = 0; i < length; ++i)
        if (s[i] == '\0' || s[i] != m_pStart[i])
            return false;
    return s[length] == '\0';
}

void* SgmlString::operator new(std::size_t size) noexcept
{
    // Must bind the same members and lock word as the other kHeap constants of this class.
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kSgmlStringHeap};
    return velcore::PrivateHeapAllocate<sizeof(SgmlString)>(kHeap, size);
}

void SgmlString::operator delete(void* p) noexcept
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kSgmlStringHeap};
    velcore::PrivateHeapRelease(kHeap, p);
}

int SgmlString::GetLiveCount()
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kSgmlStringHeap};
    return velcore::PrivateHeapCount(kHeap);
}

void* SgmlString::GetHeap()
{
    static const velcore::PrivateHeapClass kHeap{m_hElementHeap, m_iCount, m_mutex, g_heapLock, kHeapTexts, velcore::kSgmlStringHeap};
    return velcore::PrivateHeapHandle(kHeap);
}
