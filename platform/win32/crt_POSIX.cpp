#include <win32/crt.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwctype>
#include <strings.h>

int _vsnprintf(char* buffer, std::size_t count, const char* format, va_list args)
{
    if (!buffer || !format || count == 0)
        return -1;
    // vsnprintf always terminates; Windows leaves the terminator out when the
    // text fills the buffer exactly or is cut.
    char* scratch = static_cast<char*>(std::malloc(count + 1));
    if (!scratch)
        return -1;
    const int needed = std::vsnprintf(scratch, count + 1, format, args);
    if (needed < 0)
    {
        std::free(scratch);
        return -1;
    }
    const std::size_t length = static_cast<std::size_t>(needed);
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
    const std::size_t limit = count == _TRUNCATE || count >= sizeOfBuffer ? sizeOfBuffer : count + 1;
    const int needed = std::vsnprintf(buffer, limit, format, args);
    if (needed < 0)
    {
        buffer[0] = '\0';
        return -1;
    }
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

int _stricmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

int _strnicmp(const char* a, const char* b, std::size_t count)
{
    return strncasecmp(a, b, count);
}

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    for (;; ++a, ++b)
    {
        const std::wint_t ca = std::towlower(static_cast<std::wint_t>(*a));
        const std::wint_t cb = std::towlower(static_cast<std::wint_t>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

char* _strdup(const char* text)
{
    return text ? strdup(text) : nullptr;
}

errno_t wcstombs_s(std::size_t* pReturnValue, char* mbstr, std::size_t sizeInBytes, const wchar_t* wcstr,
                   std::size_t count)
{
    if (pReturnValue)
        *pReturnValue = 0;
    if (!mbstr || sizeInBytes == 0 || !wcstr)
    {
        if (mbstr && sizeInBytes)
            mbstr[0] = '\0';
        return EINVAL;
    }
    const bool truncate = count == _TRUNCATE;
    const std::size_t maxBytes = truncate ? sizeInBytes - 1 : std::min(count, sizeInBytes - 1);
    std::mbstate_t state{};
    std::size_t written = 0;
    errno_t result = 0;
    for (const wchar_t* p = wcstr; *p; ++p)
    {
        char bytes[MB_LEN_MAX];
        std::size_t n = std::wcrtomb(bytes, *p, &state);
        if (n == static_cast<std::size_t>(-1))
        {
            bytes[0] = '?';
            n = 1;
            state = std::mbstate_t{};
        }
        if (written + n > maxBytes)
        {
            if (truncate)
                result = STRUNCATE;
            else if (maxBytes != count)
            {
                written = 0;
                result = ERANGE;
            }
            break;
        }
        std::memcpy(mbstr + written, bytes, n);
        written += n;
    }
    mbstr[written] = '\0';
    if (pReturnValue)
        *pReturnValue = written + 1;
    return result;
}
