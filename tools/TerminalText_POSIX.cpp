// SPDX-License-Identifier: BSL-1.0
#include "TerminalText.h"

#include <win32/codepage.h>

namespace velcore_tool {

// Converts between the terminal's UTF-8 and the library's Windows-1252 text; messages already in
// UTF-8 pass through as they are.
std::string ToLibrary(const std::string& terminal)
{
    return velwin32::Utf8ToWindows1252(terminal);
}

std::string ToTerminal(const std::string& ansi)
{
    return velwin32::Windows1252ToUtf8(ansi);
}

std::string Utf8ToTerminal(const std::string& utf8)
{
    return utf8;
}

} // namespace velcore_tool
