// SPDX-License-Identifier: BSL-1.0
// Drives the SGML string retrievals on arbitrary bytes and names. The text
// sits in a buffer of its exact size, so any read past the slice is caught;
// every result is checked against the slice it came from.
//
// Input: byte 0 gives the name's length (mod 32), bytes 1 and 2 the two
// characters for StartAtChar, then the name, then the text.
#include <velcore/SgmlElement.h>
#include <velcore/SgmlString.h>

#include <VelCtxt/SetOfStrings.h>

#include "common/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The text of the slice as the retrievals copy it: up to its first NUL.
std::string Visible(const char* start, std::size_t length)
{
    return std::string(start, strnlen(start, length));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velcore_fuzz::SilenceLoggers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t nameLength = std::min<std::size_t>(data[0] % 32, size - 3);
    const char c1 = static_cast<char>(data[1]);
    const char c2 = static_cast<char>(data[2]);
    const std::string name(reinterpret_cast<const char*>(data) + 3, nameLength);
    const char* const cname = name.c_str(); // a C string: ends at its first NUL
    const std::size_t length = size - 3 - nameLength;
    std::unique_ptr<char[]> buffer(new char[length ? length : 1]);
    std::memcpy(buffer.get(), data + 3 + nameLength, length);
    const char* const begin = buffer.get();
    const char* const end = begin + length;
    const std::string whole(begin, length);

    const SgmlString slice(begin, static_cast<long>(length));

    std::string value;
    if (slice.RetrString(cname, value) == VELX_STATUS_OK)
    {
        Check(whole.find(value) != std::string::npos);
        if (!*cname)
            Check(value == Visible(begin, length));
    }
    int number = 0;
    long wide = 0;
    double real = 0;
    slice.RetrInt(cname, number);
    slice.RetrLong(cname, wide);
    slice.RetrFloat(cname, real);
    Check(slice.RetrBString(value) == VELX_STATUS_OK && value == Visible(begin, length));

    const char* position = nullptr;
    if (slice.SeekSubstring(cname, position) == VELX_STATUS_OK)
    {
        const std::size_t n = std::strlen(cname);
        Check(position >= begin && (n == 0 || position + n < end));
        Check(std::memcmp(position, cname, n) == 0);
    }
    SgmlString moving(slice);
    if (moving.StartAtChar(c1, c2) == VELX_STATUS_OK)
        Check(moving.GetLength() >= 1 && (*moving.GetStart() == c1 || *moving.GetStart() == c2));
    Check(moving.GetStart() >= begin && moving.GetStart() + moving.GetLength() == end);
    Check((slice == cname) == (std::strlen(cname) == length && std::memcmp(cname, begin, length) == 0));

    // The same text as the attribute and content of a node.
    auto* element = new SgmlElement(begin, static_cast<long>(std::min<std::size_t>(length, 8)));
    if (element)
    {
        element->SetAttribut(begin, static_cast<long>(length));
        element->SetContent(begin, static_cast<long>(length / 2));
        element->m_pSon = new SgmlElement(begin, static_cast<long>(length));
        SetOfStrings lines;
        element->Element2Str(lines, 1);
        Check(lines.GetCount() == 2);
        element->SelectSon(cname);
        if (element->GetAttribut())
            element->GetAttribut()->RetrString(cname, value);
        delete element;
    }
    return 0;
}
