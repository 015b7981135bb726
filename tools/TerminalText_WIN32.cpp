#include "TerminalText.h"

#include <win32/codepage.h>
#include <win32/win32.h>

namespace velcore_tool {

// The console and the library are in the ANSI code page; the arguments
// arrive in UTF-8 (main_WIN32.cpp).
std::string ToLibrary(const std::string& terminal)
{
    return WideToTerminal(velwin32::Utf8ToWide(terminal));
}

std::string ToTerminal(const std::string& ansi)
{
    return ansi;
}

std::string WideToTerminal(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &text[0], size, nullptr, nullptr);
    return text;
}

std::string Utf8ToTerminal(const std::string& utf8)
{
    return WideToTerminal(velwin32::Utf8ToWide(utf8));
}

} // namespace velcore_tool
