// SPDX-License-Identifier: BSL-1.0
#include "TerminalText.h"

#include <win32/codepage.h>
#include <win32/win32.h>

namespace velcore_tool {

namespace {

// UTF-8 text in the ANSI code page. A character that the code page cannot
// hold becomes '?', never a look-alike ("best fit" would make an alpha an
// 'a', and so name another file or program).
std::string Utf8ToAnsi(const std::string& utf8)
{
    const std::wstring wide = velwin32::Utf8ToWide(utf8);
    if (wide.empty())
        return std::string();
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, &text[0], size, nullptr, nullptr);
    return text;
}

} // namespace

// The console and the library are in the ANSI code page; the arguments
// arrive in UTF-8 (main_WIN32.cpp).
std::string ToLibrary(const std::string& terminal)
{
    return Utf8ToAnsi(terminal);
}

std::string ToTerminal(const std::string& ansi)
{
    return ansi;
}

std::string Utf8ToTerminal(const std::string& utf8)
{
    return Utf8ToAnsi(utf8);
}

} // namespace velcore_tool
