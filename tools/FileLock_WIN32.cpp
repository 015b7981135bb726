#include "FileLock.h"

#include <Poco/UnicodeConverter.h>

#include <windows.h>

#include <vector>

namespace velcore_tool {

namespace {

// "\\?\C:\x" gives "C:\x" and "\\?\UNC\host\share" gives "\\host\share".
std::wstring WithoutLongPrefix(const std::wstring& path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

// The name of the regular file that path leads to through its links; empty
// when there is none.
std::wstring FinalName(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring name;
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    {
        const DWORD length = GetFinalPathNameByHandleW(file, nullptr, 0, flags);
        std::vector<wchar_t> buffer(length + 1, L'\0');
        const DWORD written = length ? GetFinalPathNameByHandleW(file, buffer.data(), length + 1, flags) : 0;
        if (written > 0 && written <= length)
            name = WithoutLongPrefix(std::wstring(buffer.data(), written));
    }
    CloseHandle(file);
    return name;
}

} // namespace

// Windows cannot lock the file itself: a byte-range lock there blocks the
// other writers' reads, and an open handle on it makes the replace by
// rename fail. So the lock is on a file beside it, "<file>.lock", which is
// left in place: removing it would let a waiting writer and a new one each
// hold a lock on a different file.
FileLock::FileLock(const std::string& path) : m_pHandle(INVALID_HANDLE_VALUE), m_bHeld(false)
{
    std::wstring widePath;
    Poco::UnicodeConverter::toUTF16(path, widePath);
    // Another writer's replace may hold the name for a moment (Wine moves
    // the old file aside first): try again for a little while.
    std::wstring final = FinalName(widePath);
    for (int attempt = 0; final.empty() && attempt < 100; ++attempt)
    {
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_FILE_NOT_FOUND && error != ERROR_ACCESS_DENIED)
            break;
        Sleep(10);
        final = FinalName(widePath);
    }
    if (final.empty())
        return;
    HANDLE lock = CreateFileW((final + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED whole = {};
    if (!LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole))
    {
        CloseHandle(lock);
        return;
    }
    m_pHandle = lock;
    m_bHeld = true;
}

FileLock::~FileLock()
{
    if (!m_bHeld)
        return;
    OVERLAPPED whole = {};
    UnlockFileEx(m_pHandle, 0, 1, 0, &whole);
    CloseHandle(m_pHandle);
}

bool FileLock::IsHeld() const
{
    return m_bHeld;
}

} // namespace velcore_tool
