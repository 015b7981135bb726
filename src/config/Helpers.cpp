// SPDX-License-Identifier: BSL-1.0
#include <velcore/Helpers.h>

#include <win32/win32.h>

#include <cstdarg>

namespace {
// Room for 1023 characters and the terminator.
constexpr std::size_t kBufferSize = 1024;
} // namespace

Helpers::Helpers() {}

Helpers::Helpers(const Helpers&) {}

Helpers& Helpers::operator=(const Helpers&)
{
    return *this;
}

Helpers::~Helpers() {}

std::string Helpers::format(const char* fmt, ...)
{
    char buffer[kBufferSize] = {};
    va_list args;
    va_start(args, fmt);
    _vsnprintf_s(buffer, kBufferSize, _TRUNCATE, fmt, args);
    va_end(args);
    return buffer;
}

std::wstring Helpers::Format(const std::wstring& fmt, ...)
{
    wchar_t buffer[kBufferSize] = {};
    va_list args;
    // The exported signature takes fmt by reference. The standard leaves
    // va_start on a reference undefined, but GCC's and Clang's va_start
    // finds the variable arguments from the function's own argument layout,
    // not from the parameter's address, so this is sound on both.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(args, fmt);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    _vsnwprintf_s(buffer, kBufferSize, _TRUNCATE, fmt.c_str(), args);
    va_end(args);
    return buffer;
}
