// SPDX-License-Identifier: BSL-1.0
#include "OneLineText.h"

#include <cstdio>

namespace velcore_tool {

// Walks the bytes once and looks one ahead, since a C1 control takes two bytes in UTF-8; other
// characters beyond ASCII pass through byte by byte.
std::string OneLineText(const std::string& text)
{
    std::string line;
    char code[16];
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (byte == '\\')
            line += "\\\\";
        else if (byte == '\n')
            line += "\\n";
        else if (byte == '\r')
            line += "\\r";
        else if (byte == '\t')
            line += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
        {
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            line += code;
        }
        else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F)
        {
            std::snprintf(code, sizeof code, "\\u%04X", next);
            line += code;
            ++i;
        }
        else
            line += static_cast<char>(byte);
    }
    return line;
}

} // namespace velcore_tool
