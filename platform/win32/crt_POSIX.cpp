// SPDX-License-Identifier: BSL-1.0
#include <win32/codepage.h>
#include <win32/crt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <type_traits>

// Provides Windows C runtime functions on top of the standard ones, mainly by evening out how the
// two terminate a buffer and report a cut result. The variadic functions pass their arguments on
// to the va_list forms, the comparisons share CompareFolded, and wcstombs_s leaves the conversion
// to the code page functions. No state is kept between calls.
int _vsnprintf(char* buffer, std::size_t count, const char* format, va_list args)
{
    if (!buffer || !format || count == 0)
        return -1;
    // vsnprintf always terminates; Windows leaves the terminator out when the
    // text fills the buffer exactly or is cut.
    char* scratch = static_cast<char*>(std::malloc(count + 1));
    if (!scratch)
        return -1;
    // The extra byte in scratch takes the terminator, so a text of exactly count characters is
    // still formatted whole.
    const int needed = std::vsnprintf(scratch, count + 1, format, args);
    if (needed < 0)
    {
        std::free(scratch);
        return -1;
    }
    const std::size_t length = static_cast<std::size_t>(needed);
    // With count 4, abc is copied with its terminator, abcd without one and with result 4, and
    // abcde as abcd with result -1.
    std::memcpy(buffer, scratch, length < count ? length + 1 : count);
    std::free(scratch);
    return length <= count ? needed : -1;
}

int _snprintf(char* buffer, std::size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = _vsnprintf(buffer, count, format, args);
    va_end(args);
    return result;
}

int _vsnprintf_s(char* buffer, std::size_t sizeOfBuffer, std::size_t count, const char* format, va_list args)
{
    if (!buffer || sizeOfBuffer == 0)
        return -1;
    if (!format)
    {
        buffer[0] = '\0';
        return -1;
    }
    // The limit includes the terminator: count 3 in a buffer of 10 gives 4. Large counts are
    // sorted out before the addition, which would wrap to 0 for _TRUNCATE.
    const std::size_t limit = count == _TRUNCATE || count >= sizeOfBuffer ? sizeOfBuffer : count + 1;
    const int needed = std::vsnprintf(buffer, limit, format, args);
    if (needed < 0)
    {
        buffer[0] = '\0';
        return -1;
    }
    // needed leaves out the terminator, so a value equal to limit already means that the last
    // character was cut.
    return static_cast<std::size_t>(needed) < limit ? needed : -1;
}

int _snprintf_s(char* buffer, std::size_t sizeOfBuffer, std::size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = _vsnprintf_s(buffer, sizeOfBuffer, count, format, args);
    va_end(args);
    return result;
}

int _vsnwprintf_s(wchar_t* buffer, std::size_t sizeOfBuffer, std::size_t count, const wchar_t* format,
                  va_list args)
{
    if (!buffer || sizeOfBuffer == 0 || !format)
        return -1;
    std::size_t limit = sizeOfBuffer;
    // _TRUNCATE is excluded first, because adding 1 to it gives 0 and the index limit - 1 below
    // would then lie far outside the buffer.
    if (count != _TRUNCATE && count + 1 < limit)
        limit = count + 1;
    // vswprintf reports a cut result only as -1 and may leave the buffer
    // unterminated: terminate it ourselves.
    const int written = std::vswprintf(buffer, limit, format, args);
    buffer[limit - 1] = L'\0';
    if (written < 0)
        return -1;
    return written;
}

namespace {

// Case folding of the "C" locale, whatever locale the process set: A to Z
// only, as Windows' C runtime folds by default.
template <class Char>
unsigned long FoldAscii(Char c)
{
    // Without the unsigned step a char above 127 could be negative and turn into a huge value.
    const unsigned long value = static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(c));
    return value >= 'A' && value <= 'Z' ? value + ('a' - 'A') : value;
}

template <class Char>
int CompareFolded(const Char* a, const Char* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const unsigned long ca = FoldAscii(a[i]);
        const unsigned long cb = FoldAscii(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both texts end here, as the two values are equal. If only one ends, its 0 is the smaller
        // value and the test above decides: ab comes before abc.
        if (ca == 0)
            return 0;
    }
    return 0;
}

} // namespace

int _stricmp(const char* a, const char* b)
{
    // The largest count leaves the terminator as the only stop, so both texts must be non-null and
    // terminated.
    return CompareFolded(a, b, static_cast<std::size_t>(-1));
}

int _strnicmp(const char* a, const char* b, std::size_t count)
{
    return CompareFolded(a, b, count);
}

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    return CompareFolded(a, b, static_cast<std::size_t>(-1));
}

char* _strdup(const char* text)
{
    // The copy comes from malloc, so the caller releases it with free.
    return text ? strdup(text) : nullptr;
}

errno_t wcstombs_s(std::size_t* pReturnValue, char* mbstr, std::size_t sizeInBytes, const wchar_t* wcstr,
                   std::size_t count)
{
    // Cleared first, so that a call with bad arguments reports 0 bytes.
    if (pReturnValue)
        *pReturnValue = 0;
    if (!mbstr || sizeInBytes == 0 || !wcstr)
    {
        if (mbstr && sizeInBytes)
            mbstr[0] = '\0';
        return EINVAL;
    }
    const bool truncate = count == _TRUNCATE;
    // sizeInBytes is at least 1 here, so the subtraction cannot wrap; the byte held back is for
    // the terminator.
    const std::size_t maxBytes = truncate ? sizeInBytes - 1 : std::min(count, sizeInBytes - 1);
    // One byte a character in the ANSI code page.
    const std::string narrow = velwin32::WideToWindows1252(wcstr);
    std::size_t written = std::min(narrow.size(), maxBytes);
    errno_t result = 0;
    // Take hello and a buffer of 4. _TRUNCATE stores hel and returns STRUNCATE; count 2 stores he
    // and returns 0, as the caller asked for no more; count 10 does not fit, so the result is
    // empty text and ERANGE.
    if (written < narrow.size())
    {
        if (truncate)
            result = STRUNCATE;
        else if (maxBytes != count)
        {
            written = 0;
            result = ERANGE;
        }
    }
    std::memcpy(mbstr, narrow.data(), written);
    mbstr[written] = '\0';
    if (pReturnValue)
        *pReturnValue = written + 1;
    return result;
}
