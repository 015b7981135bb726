// SPDX-License-Identifier: BSL-1.0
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


// The name of the regular file that path leads to through its links, and
// its identity; empty when there is none, with reason saying why.
std::wstring FinalName(const std::wstring& path, velcore::FileIdentity& identity, std::string& reason)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        reason = velcore::SystemErrorText(error);
        SetLastError(error);
        return std::wstring();
    }
    std::wstring name;
    reason = "not a regular file";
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
        identity.m_ullVolume = info.dwVolumeSerialNumber;
        identity.m_ullFile = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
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
    std::wstring final = FinalName(widePath, m_identity, m_sReason);
    for (int attempt = 0; final.empty() && attempt < 100; ++attempt)
    {
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_FILE_NOT_FOUND && error != ERROR_ACCESS_DENIED)
            break;
        Sleep(10);
        final = FinalName(widePath, m_identity, m_sReason);
    }
    if (final.empty())
        return;
    HANDLE lock = CreateFileW((final + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE)
    {
        m_sReason = velcore::SystemErrorText(GetLastError());
        return;
    }
    OVERLAPPED whole = {};
    if (!LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole))
    {
        m_sReason = velcore::SystemErrorText(GetLastError());
        CloseHandle(lock);
        return;
    }
    m_pHandle = lock;
    m_bHeld = true;
    m_sReason.clear();
    // The file that holds the name now that the lock is held: a writer that
    // held it before may have replaced it.
    std::string ignored;
    FinalName(widePath, m_identity, ignored);
    Poco::UnicodeConverter::toUTF8(final, m_sFinal);
    velcore::RemoveStaleTemporaries(m_sFinal);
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

std::string FileLock::ReadablePath() const
{
    return m_bHeld ? m_sFinal : std::string();
}

} // namespace velcore_tool
