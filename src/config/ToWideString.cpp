// SPDX-License-Identifier: BSL-1.0
#include <velcore/ToWideString.h>

#include <win32/codepage.h>

#include <cwchar>
#include <locale>

std::wstring ToWideString(const std::string& text)
{
    const std::locale locale;
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(locale);
    std::wstring wide(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = facet.widen(text[i]);
        // A byte the locale cannot widen is read in the ANSI code page.
        wide[i] = c == static_cast<wchar_t>(WEOF) ? velwin32::Windows1252Character(text[i]) : c;
    }
    return wide;
}
