// SPDX-License-Identifier: BSL-1.0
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


using Report = ReplaceReport;

const char* const kNotRegular = "not a regular file";
const char* const kNotLoadingBack = "the content written did not pass the check";
const char* const kNotTheLockedFile = "the name no longer leads to the file that was read and locked";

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
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (IsValid())
            CloseHandle(m_hHandle);
        m_hHandle = handle;
    }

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
// found its attributes, links and identity.
Existing FindFinal(const std::wstring& path, std::wstring& final, BY_HANDLE_FILE_INFORMATION& found)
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
    found = info;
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
// keeps path's attributes, access list and streams. (A read-only path is
// never replaced: the caller may not write it.)
bool ReplaceKeepingAttributes(const std::wstring& path, const std::wstring& temporary, DWORD attributes)
{
    const DWORD kept = attributes & KEPT_ATTRIBUTES;
    bool replaced = ReplaceWhenClosed(path, temporary);
    // The old file is gone and the new one still under its temporary name:
    // finish the rename rather than lose both.
    if (!replaced && GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        replaced = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                   FALSE;
    if (!replaced)
        return false;
    // The content is in place; putting the flags back is best effort.
    SetFileAttributesW(path.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
    return true;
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
void RemoveStaleTemporariesBeside(const std::wstring& final)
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

bool IsFile(const BY_HANDLE_FILE_INFORMATION& info, const FileIdentity& identity)
{
    return info.dwVolumeSerialNumber == identity.m_ullVolume &&
           ((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) == identity.m_ullFile;
}

// Opens final for writing, waiting a little for a handle that does not
// share writing to close; invalid when the caller may not write it.
HANDLE OpenForWriting(const std::wstring& final)
{
    for (int attempt = 1;; ++attempt)
    {
        HANDLE file = CreateFileW(final.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || attempt >= kOpenRetries)
            return file;
        Sleep(kOpenRetryMilliseconds);
    }
}

// Gives the temporary the owner and group of final where they differ;
// false when it cannot have them.
bool TakeOverOwner(const std::wstring& final, HANDLE temporary)
{
    ScopedHandle original(CreateFileW(final.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!original.IsValid())
        return false;
    const SECURITY_INFORMATION which = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
    PSID owner = nullptr, group = nullptr, ownOwner = nullptr, ownGroup = nullptr;
    PSECURITY_DESCRIPTOR theirs = nullptr, ours = nullptr;
    bool same = false;
    bool known = GetSecurityInfo(original.Get(), SE_FILE_OBJECT, which, &owner, &group, nullptr, nullptr, &theirs) ==
                     ERROR_SUCCESS &&
                 GetSecurityInfo(temporary, SE_FILE_OBJECT, which, &ownOwner, &ownGroup, nullptr, nullptr, &ours) ==
                     ERROR_SUCCESS;
    if (known)
        same = owner && ownOwner && EqualSid(owner, ownOwner) && group && ownGroup && EqualSid(group, ownGroup);
    const bool taken = known && (same || SetSecurityInfo(temporary, SE_FILE_OBJECT, which, owner, group, nullptr,
                                                         nullptr) == ERROR_SUCCESS);
    if (theirs)
        LocalFree(theirs);
    if (ours)
        LocalFree(ours);
    return taken;
}

// Writes content to a new file at path that grants its owner alone; false
// with the error set when it cannot.
bool WritePrivateFile(const std::wstring& path, const std::string& content, HANDLE* keep = nullptr)
{
    OwnerOnlySecurity security;
    if (!security.Build())
        return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_OWNER, 0, security.Attributes(),
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ScopedHandle closing(keep ? INVALID_HANDLE_VALUE : file);
    if (keep)
        *keep = file;
    return WriteAll(file, content) && FlushFileBuffers(file);
}

// What a replace by rename came to: done (either way), or the new file
// could not be made the same file as the old one.
enum class RenameResult
{
    Done,
    NotTheSameFile,
};

// The replace by rename; original describes the existing file (null for a
// new one) and file is the caller's handle on it, closed before the
// replace. outcome and the report's reason are set when Done.
RenameResult ReplaceByRename(const std::wstring& final, const BY_HANDLE_FILE_INFORMATION* original,
                             ScopedHandle& file, const std::string& content, const ReplaceCheck& check,
                             const Report& report, ReplaceOutcome& outcome)
{
    const std::string temporary = TemporaryNameBeside(Narrow(final));
    const std::wstring wideTemporary = Wide(temporary);
    RenameResult result = RenameResult::Done;
    outcome = ReplaceOutcome::Replaced;
    {
        HANDLE raw = INVALID_HANDLE_VALUE;
        const bool written = WritePrivateFile(wideTemporary, content, &raw);
        ScopedHandle created(raw);
        if (!created.IsValid())
        {
            // A folder the caller may not write: the file itself may be.
            if (original && GetLastError() == ERROR_ACCESS_DENIED)
                return RenameResult::NotTheSameFile;
            outcome = report.FailWithSystemError();
            return RenameResult::Done;
        }
        if (!written)
            outcome = report.FailWithSystemError();
        else if (original && !TakeOverOwner(final, created.Get()))
            result = RenameResult::NotTheSameFile;
    }
    if (result == RenameResult::Done && outcome == ReplaceOutcome::Replaced && check && !check(temporary))
        outcome = report.Fail(ReplaceOutcome::CheckFailed, kNotLoadingBack);
    if (result == RenameResult::Done && outcome == ReplaceOutcome::Replaced)
    {
        // An existing file keeps its attributes and access list through
        // ReplaceFileW, and its owner from above; a new one (or one removed
        // meanwhile) takes what its folder gives. The caller's handle would
        // stand in the replace's way.
        file.Reset();
        bool replaced = false;
        if (original)
        {
            replaced = ReplaceKeepingAttributes(final, wideTemporary, original->dwFileAttributes);
            if (!replaced && GetLastError() == ERROR_FILE_NOT_FOUND && InheritFolderAccess(wideTemporary))
                replaced = MoveFileExW(wideTemporary.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
        }
        else
            replaced = InheritFolderAccess(wideTemporary) &&
                       MoveFileExW(wideTemporary.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
        if (!replaced)
            outcome = report.FailWithSystemError();
    }
    if (result != RenameResult::Done || outcome != ReplaceOutcome::Replaced)
    {
        const DWORD error = GetLastError();
        DeleteFileW(wideTemporary.c_str());
        SetLastError(error);
    }
    return result;
}

// The write into the file itself, for a file with other links or in a
// folder the caller may not write. The content is checked first in a
// private file of the temporary folder; room for it is reserved, so that a
// full disk stops the write before it starts; then it is written over the
// old content, what follows is cut off and the file is flushed. What
// remains: a crash or an I/O error during the write can leave the file
// partly written, the price of keeping the file's identity, as editors that
// write in place accept.
ReplaceOutcome WriteInPlace(HANDLE file, const std::wstring& final, const std::string& content,
                            const ReplaceCheck& check, const Report& report)
{
    if (check)
    {
        wchar_t folder[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        if (length == 0 || length > MAX_PATH)
            return report.FailWithSystemError();
        const std::string copy = TemporaryNameBeside(Narrow(folder) + Narrow(NameOf(final)));
        const bool written = WritePrivateFile(Wide(copy), content);
        const DWORD error = GetLastError();
        const bool passed = written && check(copy);
        DeleteFileW(Wide(copy).c_str());
        if (!written)
        {
            SetLastError(error);
            return report.FailWithSystemError();
        }
        if (!passed)
            return report.Fail(ReplaceOutcome::CheckFailed, kNotLoadingBack);
    }
    LARGE_INTEGER size = {};
    FILE_ALLOCATION_INFO room = {};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(content.size());
    // Only ever more room: a smaller allocation would cut the file.
    if (GetFileSizeEx(file, &size) && size.QuadPart < room.AllocationSize.QuadPart &&
        !SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room) && GetLastError() == ERROR_DISK_FULL)
        return report.FailWithSystemError();
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !WriteAll(file, content) || !SetEndOfFile(file) ||
        !FlushFileBuffers(file))
        return report.Fail(ReplaceOutcome::WriteFailed,
                           SystemErrorText(GetLastError()) + " (the file may be partly written)");
    return ReplaceOutcome::Replaced;
}

} // namespace

ReplaceOutcome ReplaceFileContent(const std::string& path, const std::string& content, const ReplaceCheck& check,
                                  std::string* reason, const FileIdentity* lockedFile)
{
    const Report report(reason);
    std::wstring final;
    BY_HANDLE_FILE_INFORMATION info = {};
    const Existing existing = FindFinal(Wide(path), final, info);
    if (existing == Existing::Other)
        return report.Fail(ReplaceOutcome::NotRegularFile, kNotRegular);
    if (existing == Existing::Error)
        return report.FailWithSystemError();
    if (lockedFile && (existing != Existing::RegularFile || !IsFile(info, *lockedFile)))
        return report.Fail(ReplaceOutcome::WriteFailed, kNotTheLockedFile);

    // Opening the file for writing tells whether the caller may write it
    // (its read-only attribute included); one it may not is left alone.
    ScopedHandle file(INVALID_HANDLE_VALUE);
    if (existing == Existing::RegularFile)
    {
        file.Reset(OpenForWriting(final));
        if (!file.IsValid())
            return report.FailWithSystemError();
    }
    ReplaceOutcome outcome = ReplaceOutcome::WriteFailed;
    const bool renameKeepsIt = existing == Existing::None || info.nNumberOfLinks == 1;
    if (!renameKeepsIt ||
        ReplaceByRename(final, existing == Existing::RegularFile ? &info : nullptr, file, content, check, report,
                        outcome) == RenameResult::NotTheSameFile)
        outcome = WriteInPlace(file.Get(), final, content, check, report);
    if (outcome == ReplaceOutcome::Replaced)
        RemoveStaleTemporariesBeside(final);
    return outcome;
}

void RemoveStaleTemporaries(const std::string& path)
{
    std::wstring final;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (FindFinal(Wide(path), final, info) == Existing::RegularFile)
        RemoveStaleTemporariesBeside(final);
}

ReplaceOutcome ReplaceReport::FailWithSystemError() const
{
    return Fail(ReplaceOutcome::WriteFailed, SystemErrorText(GetLastError()));
}

std::string SystemErrorText(unsigned long error)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring wide = text ? text : L"";
    if (text)
        LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.pop_back();
    return wide.empty() ? "system error " + std::to_string(error) : Narrow(wide);
}

} // namespace velcore
