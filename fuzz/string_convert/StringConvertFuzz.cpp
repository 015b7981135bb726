// SPDX-License-Identifier: BSL-1.0
// Converts arbitrary texts of unknown single-byte encoding to UTF-8. Checks:
// the output is well-formed UTF-8 with exactly one character for each byte
// of the source (every encoding tried is single-byte; a byte it cannot
// convert becomes "?"); the ASCII bytes stay as they are, in place; a pure
// ASCII source converts to itself; a failure is reported only when some
// byte is outside ASCII.
//
// Input: the source text, up to its first NUL.
#include <velcore/StringConvert.h>

#include "common/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The code points of a well-formed UTF-8 text (shortest forms, no
// surrogates, up to U+10FFFF); aborts on anything else.
std::vector<std::uint32_t> Decode(const std::string& text)
{
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        Check(length != 0 && i + length <= text.size());
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            Check((next & 0xC0) == 0x80);
            point = (point << 6) | (next & 0x3F);
        }
        static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        Check(point >= kLeast[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF));
        points.push_back(point);
        i += length;
    }
    return points;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velcore_fuzz::SilenceLoggers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* const source = input.c_str();
    const std::size_t length = std::strlen(source);

    std::string output = "stale";
    const bool converted = StringConvert::TryConvertToUTF8(source, output);

    const std::vector<std::uint32_t> points = Decode(output);
    Check(points.size() == length);
    bool ascii = true;
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto byte = static_cast<unsigned char>(source[i]);
        if (byte < 0x80)
            Check(points[i] == byte);
        else
            ascii = false;
    }
    if (ascii)
        Check(converted && output == std::string(source, length));
    Check(converted || !ascii);
    return 0;
}
