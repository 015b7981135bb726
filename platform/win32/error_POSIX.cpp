// SPDX-License-Identifier: BSL-1.0
#include <win32/codepage.h>
#include <win32/error.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Keeps one last-error code per thread and turns codes into text. FormatMessageA and
// FormatMessageW both go through the Format template, which asks SystemText for the message in the
// wanted encoding and then copies it into the caller's buffer or a newly allocated one. SystemText
// takes the UTF-8 text from the table by way of SystemMessage. Failures along that path set the
// thread's code and return 0; success leaves the earlier code as it was.
thread_local DWORD t_dwLastError = 0;

struct S_Message
{
    DWORD m_dwCode;
    const char* m_pText;
};

// Texts as the system writes them, in the default (English) language, in
// UTF-8; FormatMessageA gives them in the ANSI code page.
const S_Message g_aMessages[] = {
    {0, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {4, "The system cannot open the file.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory resources are available to process this command.\r\n"},
    {11, "An attempt was made to load a program with an incorrect format.\r\n"},
    {13, "The data is invalid.\r\n"},
    {14, "Not enough memory resources are available to complete this operation.\r\n"},
    {21, "The device is not ready.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {50, "The request is not supported.\r\n"},
    {80, "The file exists.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {109, "The pipe has been ended.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {126, "The specified module could not be found.\r\n"},
    {127, "The specified procedure could not be found.\r\n"},
    {161, "The specified path is invalid.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
    {193, "%1 is not a valid Win32 application.\r\n"},
    {206, "The filename or extension is too long.\r\n"},
    {258, "The wait operation timed out.\r\n"},
    {259, "No more data is available.\r\n"},
    {267, "The directory name is invalid.\r\n"},
    {288, "Attempt to release mutex not owned by caller.\r\n"},
    {487, "Attempt to access invalid address.\r\n"},
    {998, "Invalid access to memory location.\r\n"},
    {1155, "No application is associated with the specified file for this operation.\r\n"},
    {1400, "Invalid window handle.\r\n"},
    {1460, "This operation returned because the timeout period expired.\r\n"},
};

// The system text of a code in the caller's encoding (ANSI or wide), or
// empty with the last error set.
template <class String>
bool SystemText(DWORD dwFlags, DWORD dwMessageId, String& text)
{
    // The table is the only source of texts, so a call without this flag is refused even when it
    // names a string or module source.
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string utf8 = velwin32::SystemMessage(dwMessageId);
    // No table entry is empty, so an empty text can only mean that the code is unknown.
    if (utf8.empty())
    {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return false;
    }
    // Has to be decided at compile time: the two conversions return different string types, and
    // only one of them can be assigned to text.
    if constexpr (sizeof(typename String::value_type) == 1)
        text = velwin32::Utf8ToWindows1252(utf8);
    else
        text = velwin32::Utf8ToWide(utf8);
    return true;
}

// Shared body of the A and W forms. Lengths and nSize count units of Char, not bytes: code 5 gives
// "Access is denied." plus CR and LF, so 19 is returned and nSize must be at least 20.
template <class Char>
DWORD Format(DWORD dwFlags, DWORD dwMessageId, Char* lpBuffer, DWORD nSize)
{
    std::basic_string<Char> text;
    // SystemText has already set the last error.
    if (!SystemText(dwFlags, dwMessageId, text))
        return 0;
    // Measured after the conversion, since the UTF-8 byte count may differ from the number of
    // characters written.
    const std::size_t length = text.size();
    Char* out = nullptr;
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER)
    {
        // In this mode lpBuffer is really a Char** in disguise, and nSize is not looked at.
        if (!lpBuffer)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        out = static_cast<Char*>(std::malloc((length + 1) * sizeof(Char)));
        if (!out)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *reinterpret_cast<Char**>(lpBuffer) = out;
    }
    else
    {
        // Checked before anything is written: a buffer that is too short stays untouched and never
        // receives a cut-off text.
        if (!lpBuffer || nSize < length + 1)
        {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        out = lpBuffer;
    }
    // copy writes no terminator, so it is added by hand; both branches above left room for it.
    text.copy(out, length);
    out[length] = Char(0);
    return static_cast<DWORD>(length);
}

} // namespace

DWORD GetLastError()
{
    return t_dwLastError;
}

void SetLastError(DWORD code)
{
    t_dwLastError = code;
}

DWORD FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize, va_list*)
{
    return Format<char>(dwFlags, dwMessageId, lpBuffer, nSize);
}

DWORD FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPWSTR lpBuffer, DWORD nSize, va_list*)
{
    return Format<wchar_t>(dwFlags, dwMessageId, lpBuffer, nSize);
}

HLOCAL LocalFree(HLOCAL hMem)
{
    // Pairs with the malloc in Format, so the two must change together. A null hMem is harmless,
    // as free ignores it.
    std::free(hMem);
    return nullptr;
}

namespace velwin32 {

// Several errno values share one code, so the mapping cannot be reversed.
DWORD ErrorFromErrno(int error)
{
    switch (error)
    {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    // Gives 183, not ERROR_FILE_EXISTS (80); callers that compare codes must test for this one.
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL:
    case E2BIG: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    // Gives 1460, which differs from ERROR_WAIT_TIMEOUT (258).
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EISDIR: return ERROR_DIRECTORY;
    case EFAULT: return ERROR_NOACCESS;
    case ECHILD:
    case ESRCH: return ERROR_INVALID_HANDLE;
    // Any errno not listed ends up as code 1, so a failure is never reported as ERROR_SUCCESS.
    default: return ERROR_INVALID_FUNCTION;
    }
}

void SetLastErrorFromErrno(int error)
{
    SetLastError(ErrorFromErrno(error));
}

// Scans the table from the start. The result is a string literal: never null, valid for the whole
// run, and not to be freed.
const char* SystemMessage(DWORD code)
{
    for (const auto& message : g_aMessages)
        if (message.m_dwCode == code)
            return message.m_pText;
    return "";
}

} // namespace velwin32
