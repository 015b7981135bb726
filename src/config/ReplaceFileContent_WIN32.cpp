#include "config/ReplaceFileContent.h"

#include <Poco/UnicodeConverter.h>

#include <windows.h>
#include <aclapi.h>

#include <vector>

namespace velcore {

namespace {

std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    Poco::UnicodeConverter::toUTF16(text, wide);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    std::string text;
    Poco::UnicodeConverter::toUTF8(wide, text);
    return text;
}

class ScopedHandle
{
public:
    explicit ScopedHandle(HANDLE handle) : m_hHandle(handle) {}
    ~ScopedHandle()
    {
        if (IsValid())
            CloseHandle(m_hHandle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    bool IsValid() const { return m_hHandle != INVALID_HANDLE_VALUE && m_hHandle != nullptr; }
    HANDLE Get() const { return m_hHandle; }

private:
    HANDLE m_hHandle;
};

std::size_t LastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t separator = LastSeparator(path);
    return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator);
}

std::wstring NameOf(const std::wstring& path)
{
    const std::size_t separator = LastSeparator(path);
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// "\\?\C:\x" gives "C:\x" and "\\?\UNC\host\share" gives "\\host\share":
// the names every library reading the temporary understands.
std::wstring WithoutLongPrefix(const std::wstring& path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

enum class Existing
{
    None,
    RegularFile,
    Other,
    Error,
};

// Opens what path names, through its links, and tells what it is; for a
// regular file final receives the name of the file the links lead to, and
// attributes its attributes.
Existing FindFinal(const std::wstring& path, std::wstring& final, DWORD& attributes)
{
    final = path;
    ScopedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsValid())
        return GetLastError() == ERROR_FILE_NOT_FOUND ? Existing::None : Existing::Error;
    // Consoles, pipes and devices such as NUL are not disk files.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        return Existing::Other;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.Get(), &info))
        return Existing::Error;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return Existing::Other;
    attributes = info.dwFileAttributes;
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD length = GetFinalPathNameByHandleW(file.Get(), nullptr, 0, flags);
    if (length == 0)
        return Existing::Error;
    std::vector<wchar_t> name(length + 1, L'\0');
    const DWORD written = GetFinalPathNameByHandleW(file.Get(), name.data(), length + 1, flags);
    if (written == 0 || written > length)
        return Existing::Error;
    final = WithoutLongPrefix(std::wstring(name.data(), written));
    return Existing::RegularFile;
}

// A security descriptor whose protected access list grants the current
// user alone, for the temporary while it is written.
class OwnerOnlySecurity
{
public:
    bool Build()
    {
        HANDLE rawToken = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
            return false;
        ScopedHandle token(rawToken);
        DWORD size = 0;
        GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
        if (size == 0)
            return false;
        m_user.assign(size, 0);
        if (!GetTokenInformation(token.Get(), TokenUser, m_user.data(), size, &size))
            return false;
        PSID sid = reinterpret_cast<TOKEN_USER*>(m_user.data())->User.Sid;
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
        m_acl.assign(aclSize, 0);
        PACL acl = reinterpret_cast<PACL>(m_acl.data());
        return InitializeAcl(acl, aclSize, ACL_REVISION) && AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
               InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) &&
               SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    SECURITY_ATTRIBUTES* Attributes()
    {
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = FALSE;
        return &m_attributes;
    }

private:
    std::vector<BYTE> m_user;
    std::vector<BYTE> m_acl;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{};
};

// Gives a new file the access a plain create in its folder gives: the
// protected owner-only list is replaced by the folder's inherited entries.
bool InheritFolderAccess(const std::wstring& file)
{
    ACL empty;
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION))
        return false;
    return SetNamedSecurityInfoW(const_cast<wchar_t*>(file.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 &empty, nullptr) == ERROR_SUCCESS;
}

// The attributes a file keeps across a replace (read-only, hidden, system,
// archive, not indexed), as the POSIX half keeps the mode.
const DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// How long a replace waits for other processes to close the file.
const int kOpenRetries = 100;
const DWORD kOpenRetryMilliseconds = 20;

// Whether another handle keeps path open without sharing its deletion, as
// a plain fopen does: ReplaceFileW cannot replace such a file.
bool HeldOpen(const std::wstring& path)
{
    ScopedHandle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return !file.IsValid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

// ReplaceFileW once no other handle is in its way, waiting a little for a
// reader to close the file. Looking first rather than trying: Wine's
// ReplaceFileW leaves an empty "rf*.tmp" behind in the folder at each
// attempt that fails this way.
bool ReplaceWhenClosed(const std::wstring& path, const std::wstring& temporary)
{
    for (int attempt = 1;; ++attempt)
    {
        DWORD error = ERROR_SHARING_VIOLATION;
        if (!HeldOpen(path))
        {
            if (ReplaceFileW(path.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                             nullptr))
                return true;
            error = GetLastError();
        }
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_UNABLE_TO_REMOVE_REPLACED) ||
            attempt >= kOpenRetries)
        {
            SetLastError(error);
            return false;
        }
        Sleep(kOpenRetryMilliseconds);
    }
}

// Puts temporary in place of the existing path with ReplaceFileW, which
// keeps path's attributes, security and streams. A read-only path refuses
// to be replaced, so the flag is lifted for the replace and set again after.
bool ReplaceKeepingAttributes(const std::wstring& path, const std::wstring& temporary, DWORD attributes)
{
    const DWORD kept = attributes & KEPT_ATTRIBUTES;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
        return false;
    bool replaced = ReplaceWhenClosed(path, temporary);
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

bool WriteAll(HANDLE file, const std::string& content)
{
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0)
    {
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD done = 0;
        if (!WriteFile(file, data, chunk, &done, nullptr) || done != chunk)
            return false;
        data += done;
        left -= done;
    }
    return true;
}

// Whether process pid may still be running (one this process may not
// query counts too).
bool IsRunning(unsigned long pid)
{
    HANDLE raw = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!raw)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    ScopedHandle process(raw);
    DWORD code = 0;
    return !GetExitCodeProcess(process.Get(), &code) || code == STILL_ACTIVE;
}

// Removes the temporaries that writers which no longer run left beside
// final. A temporary another writer still has open cannot be deleted.
void RemoveStaleTemporaries(const std::wstring& final)
{
    const std::wstring folder = FolderOf(final);
    const std::string base = Narrow(NameOf(final));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((final + L".velcore.*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const unsigned long self = GetCurrentProcessId();
    do
    {
        unsigned long pid = 0;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !IsTemporaryOf(Narrow(found.cFileName), base, pid) || pid == self || IsRunning(pid))
            continue;
        DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

ReplaceOutcome ReplaceFileContent(const std::string& path, const std::string& content, const ReplaceCheck& check)
{
    std::wstring final;
    DWORD attributes = 0;
    const Existing existing = FindFinal(Wide(path), final, attributes);
    if (existing == Existing::Other)
        return ReplaceOutcome::NotRegularFile;
    if (existing == Existing::Error)
        return ReplaceOutcome::WriteFailed;

    const std::string temporary = TemporaryNameBeside(Narrow(final));
    const std::wstring wideTemporary = Wide(temporary);
    OwnerOnlySecurity security;
    if (!security.Build())
        return ReplaceOutcome::WriteFailed;
    ReplaceOutcome outcome = ReplaceOutcome::Replaced;
    {
        ScopedHandle file(CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, security.Attributes(), CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid())
            return ReplaceOutcome::WriteFailed;
        if (!WriteAll(file.Get(), content) || !FlushFileBuffers(file.Get()))
            outcome = ReplaceOutcome::WriteFailed;
    }
    if (outcome == ReplaceOutcome::Replaced && check && !check(temporary))
        outcome = ReplaceOutcome::CheckFailed;
    if (outcome == ReplaceOutcome::Replaced)
    {
        // An existing file keeps its attributes, access list and owner
        // through ReplaceFileW; a new one (or one removed meanwhile) takes
        // what its folder gives.
        bool replaced = false;
        if (existing == Existing::RegularFile)
        {
            replaced = ReplaceKeepingAttributes(final, wideTemporary, attributes);
            if (!replaced && GetLastError() == ERROR_FILE_NOT_FOUND && InheritFolderAccess(wideTemporary))
                replaced = MoveFileExW(wideTemporary.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
        }
        else
            replaced = InheritFolderAccess(wideTemporary) &&
                       MoveFileExW(wideTemporary.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
        if (!replaced)
            outcome = ReplaceOutcome::WriteFailed;
    }
    if (outcome != ReplaceOutcome::Replaced)
    {
        DeleteFileW(wideTemporary.c_str());
        return outcome;
    }
    RemoveStaleTemporaries(final);
    return outcome;
}

} // namespace velcore
