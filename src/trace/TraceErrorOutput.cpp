// SPDX-License-Identifier: BSL-1.0
#include "trace/TraceErrorOutput.h"

#include <Poco/UnicodeConverter.h>

#include <cstdio>
#include <cwchar>

namespace velcore {

void PrintTraceError(const std::wstring& message)
{
    // %ls is a wide string in a wide and in a narrow format alike, on every
    // C library; a bare %s would mean a narrow string to glibc.
#if defined(_WIN32)
    std::wprintf(L"Error - %ls\n", message.c_str());
#else
    if (std::fwide(stdout, 0) >= 0)
    {
        std::wprintf(L"Error - %ls\n", message.c_str());
    }
    else
    {
        std::string text;
        Poco::UnicodeConverter::toUTF8(message, text);
        std::printf("Error - %s\n", text.c_str());
    }
#endif
    std::fflush(stdout);
}

} // namespace velcore
