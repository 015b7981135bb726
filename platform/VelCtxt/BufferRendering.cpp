// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/BufferRendering.h>

#include <VelCtxt/C_TextBufferModel.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Renders bytes, text buffers and numbers as display text, each function overwriting out. The
// hexadecimal dump works from a copy of the selection, and the number form is found by trial:
// print, read back, compare.
void Buffer2Str(std::string& out, const C_BufferModel& buffer)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::string bytes = buffer.GetSelection();
    out.clear();
    // Three characters a byte plus one extra per line is the most needed: 16 bytes give 49, and 52
    // are reserved.
    out.reserve(bytes.size() * 3 + bytes.size() / 8 + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const std::size_t column = i % 16;
        if (column == 8)
            out += '\t';
        else if (column != 0)
            out += ' ';
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
        if (column == 15 || i + 1 == bytes.size())
            out += "\r\n";
    }
}

void TextBuffer2Str(std::string& out, const C_TextBufferModel& buffer, bool bWhole)
{
    out = bWhole ? buffer.GetText() : buffer.GetSelection();
}

void Float2Str(std::string& out, double value)
{
    // Must come before the search below, since not-a-number never compares equal to itself.
    if (std::isnan(value))
    {
        out = "nan";
        return;
    }
    if (std::isinf(value))
    {
        out = value < 0 ? "-inf" : "inf";
        return;
    }
    char buffer[64];
    int precision = 1;
    for (; precision < 17; ++precision)
    {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    // Enough digits for the integer part, so that 2500 is written "2500" and
    // not "2.5e+03"; %g then keeps the fixed notation.
    const int exponent = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // For 100000 the search stops at precision 1 with "1e+05"; the exponent 5 raises the precision
    // to 6, giving "100000". 1e17 has exponent 17 and stays "1e+17".
    if (exponent >= precision && exponent < 17)
        precision = exponent + 1;
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    out = buffer;
}
