#include "config/ReplaceFileContent.h"

#include <Poco/UnicodeConverter.h>

#include <win32/win32.h>

namespace velcore {

namespace {

// The attributes a file keeps across a replace (read-only, hidden, system,
// archive, not indexed), as the POSIX half keeps the mode.
const DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Puts temporary in place of the existing path with ReplaceFileW, which
// keeps path's attributes, security and streams. A read-only path refuses
// to be replaced, so the flag is lifted for the replace and set again after.
bool ReplaceKeepingAttributes(const std::wstring& path, const std::wstring& temporary, DWORD attributes)
{
    const DWORD kept = attributes & KEPT_ATTRIBUTES;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
        return false;
    bool replaced =
        ReplaceFileW(path.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) !=
        FALSE;
    // The old file is gone and the new one still under its temporary name:
    // finish the rename rather than lose both.
    if (!replaced && GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        replaced = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                   FALSE;
    if (replaced)
    {
        // The content is in place; putting the flags back is best effort.
        SetFileAttributesW(path.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
        return true;
    }
    if (readOnly)
        SetFileAttributesW(path.c_str(), attributes);
    return false;
}

} // namespace

bool ReplaceFileContent(const std::string& path, const std::string& content)
{
    std::wstring widePath;
    std::wstring wideTemporary;
    Poco::UnicodeConverter::toUTF16(path, widePath);
    Poco::UnicodeConverter::toUTF16(TemporaryNameBeside(path), wideTemporary);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    HANDLE file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool written = true;
    const char* data = content.data();
    std::size_t left = content.size();
    while (written && left > 0)
    {
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD done = 0;
        written = WriteFile(file, data, chunk, &done, nullptr) != FALSE && done == chunk;
        data += done;
        left -= done;
    }
    if (written)
        written = FlushFileBuffers(file) != FALSE;
    if (!CloseHandle(file))
        written = false;
    if (written)
        written = exists ? ReplaceKeepingAttributes(widePath, wideTemporary, attributes)
                         : MoveFileExW(wideTemporary.c_str(), widePath.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (written)
        return true;
    DeleteFileW(wideTemporary.c_str());
    return false;
}

} // namespace velcore
