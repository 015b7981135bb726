// SPDX-License-Identifier: BSL-1.0
// The Windows half of the safe replace and of the tool's file lock, on real
// files in a fresh folder (run under Wine on Linux).
#include "FileLock.h"
#include "config/ReplaceFileContent.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using velcore::ReplaceFileContent;
using velcore::ReplaceOutcome;

// Opens in binary so line ends are compared byte for byte. A file that cannot be opened reads as
// an empty string, so comparing with a non-empty text also proves that the file exists.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& content)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. No handle of the test's own is then left open to get in the way of the replace or lock
    // that follows.
    std::ofstream(path, std::ios::binary) << content;
}

// A new folder under the temporary folder, removed with its files at the end.
class Folder
{
public:
    // The process id and the tick count in the name keep test processes that run side by side
    // apart. GetTempPathA ends its path with a backslash, so none is added before the name.
    Folder()
    {
        char base[MAX_PATH + 1] = {};
        GetTempPathA(MAX_PATH, base);
        m_sPath = std::string(base) + "velcore-replace-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(GetTickCount());
        CreateDirectoryA(m_sPath.c_str(), nullptr);
    }
    ~Folder()
    {
        // Entries() hands back a finished list and has closed its search by then, so deleting
        // inside the loop does not disturb the enumeration.
        for (const std::string& name : Entries())
        {
            const std::string path = File(name);
            // DeleteFileA refuses a read-only file, and the first test leaves cfg.xml read-only
            // and hidden. Without this reset that file and its folder would stay behind.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // DeleteFileA fails on a directory, which is how a subfolder such as "sub" reaches
            // RemoveDirectoryA. That call removes empty folders only, so this cleanup goes one
            // level deep.
            if (!DeleteFileA(path.c_str()))
                RemoveDirectoryA(path.c_str());
        }
        // Has to come last, because a folder that still holds an entry is not removed.
        RemoveDirectoryA(m_sPath.c_str());
    }
    // A copy would share the path, and the first of the two destructors would delete the folder
    // under the other.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string File(const std::string& name) const { return m_sPath + "\\" + name; }
    // Lists hidden files and subfolders too, so a leftover temporary shows up whatever its
    // attributes are. The order is the file system's, which is why tests that expect two names
    // sort first. A search that cannot start gives an empty list.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(File("*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileA has already filled in the first entry, so the body must run once before
        // FindNextFileA is asked for another.
        do
        {
            const std::string name = found.cFileName;
            if (name != "." && name != "..")
                names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }

private:
    std::string m_sPath;
};

bool UnderWine()
{
    // Wine's ntdll exports this function and the one of Windows does not. The DLL is loaded in
    // every Windows process, so its handle is there without loading it first.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(ReplaceFileContentWin32, ReplacesKeepsAttributesAndLeavesFailuresWhole)
{
    Folder folder;
    const std::string file = folder.File("cfg.xml");
    // No cfg.xml exists yet: creating the file reports the same outcome as replacing one.
    EXPECT_EQ(ReplaceFileContent(file, "first"), ReplaceOutcome::Replaced);
    EXPECT_EQ(Read(file), "first");

    std::string seen;
    // The check is called with the path of the temporary while the new content is already readable
    // there. Reading it inside the callback matters, because that name is gone once the call
    // returns.
    EXPECT_EQ(ReplaceFileContent(file, "second",
                                 [&](const std::string& temporary) {
                                     seen = Read(temporary);
                                     return true;
                                 }),
              ReplaceOutcome::Replaced);
    EXPECT_EQ(seen, "second");
    // A check that says no ends in its own outcome, CheckFailed, and the target must still read
    // "second" from the call before.
    EXPECT_EQ(ReplaceFileContent(file, "rejected", [](const std::string&) { return false; }),
              ReplaceOutcome::CheckFailed);
    EXPECT_EQ(Read(file), "second");
    // The folder "missing" does not exist, so there is no place for the file or for a temporary
    // beside it.
    EXPECT_EQ(ReplaceFileContent(folder.File("missing\\cfg.xml"), "x"), ReplaceOutcome::WriteFailed);

    // Hidden stays.
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(ReplaceFileContent(file, "third"), ReplaceOutcome::Replaced);
    EXPECT_EQ(Read(file), "third");
    // The content now comes from a file that was written anew, so the hidden bit is there only if
    // the replace carried it over.
    EXPECT_NE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // A read-only file may not be written, so it is not replaced either.
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    std::string reason;
    // The empty braces stand for "no check", which makes room for the fourth argument, where the
    // cause of a failure is stored as text.
    EXPECT_EQ(ReplaceFileContent(file, "fourth", {}, &reason), ReplaceOutcome::WriteFailed);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(Read(file), "third");
    EXPECT_NE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // Looks back on the whole test: successful, rejected and refused calls must all have cleaned
    // up. One expected name needs no sorting.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"cfg.xml"}) << "no temporary left";
}

// A file with other links is written in place, so every name sees the new
// content; a failed check leaves it as it was.
TEST(ReplaceFileContentWin32, AFileWithOtherLinksIsWrittenInPlace)
{
    Folder folder;
    const std::string file = folder.File("cfg.xml");
    const std::string other = folder.File("other.xml");
    // Longer than the "new" written later on purpose of the comparison: three bytes written over
    // these eleven without shortening the file would read back as "new content".
    Write(file, "old content");
    // Both names now lead to one file. Moving a temporary over cfg.xml would tie that name to
    // another file and leave other.xml with the old text, so reading through other.xml tells the
    // two ways apart.
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), file.c_str(), nullptr));
    std::string checked;
    EXPECT_EQ(ReplaceFileContent(file, "new",
                                 [&](const std::string& written) {
                                     checked = Read(written);
                                     return true;
                                 }),
              ReplaceOutcome::Replaced);
    // In this case too the check sees the complete new content under the path it is given.
    EXPECT_EQ(checked, "new");
    EXPECT_EQ(Read(other), "new");
    EXPECT_EQ(ReplaceFileContent(file, "rejected", [](const std::string&) { return false; }),
              ReplaceOutcome::CheckFailed);
    // Reads the second name again: the rejected text must not have reached the shared file, or
    // must have been undone by the time the call returns.
    EXPECT_EQ(Read(other), "new");
    std::vector<std::string> entries = folder.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"cfg.xml", "other.xml"})) << "no temporary left";
}

// With the locked file named, the write reaches that file or nothing.
TEST(ReplaceFileContentWin32, WritesOnlyTheLockedFile)
{
    Folder folder;
    const std::string file = folder.File("cfg.xml");
    const std::string other = folder.File("other.xml");
    Write(file, "<a/>");
    Write(other, "other");
    // Held until the end of the test, so both replaces below run while the lock is in force.
    velcore_tool::FileLock lock(file);
    ASSERT_TRUE(lock.IsHeld()) << lock.Reason();
    // ReadablePath() is the path the lock offers for reading, and it has to give the content of
    // the locked file while the lock is held.
    EXPECT_EQ(Read(lock.ReadablePath()), "<a/>");
    std::string reason;
    // The last argument names the file that may be written. other.xml exists and is writable, so
    // its identity alone is what makes this call fail.
    EXPECT_EQ(ReplaceFileContent(other, "new", {}, &reason, &lock.Identity()), ReplaceOutcome::WriteFailed);
    EXPECT_EQ(reason, "the name no longer leads to the file that was read and locked");
    EXPECT_EQ(Read(other), "other");
    // The lock held by the caller must not block the caller's own replace. The reason is passed
    // along so that a failure prints its cause.
    EXPECT_EQ(ReplaceFileContent(file, "<b/>", {}, &reason, &lock.Identity()), ReplaceOutcome::Replaced) << reason;
    EXPECT_EQ(Read(file), "<b/>");
}

// A reader that opened the file with the C library (which shares reading
// and writing, not deletion) blocks a replace for as long as it keeps the
// file open.
TEST(ReplaceFileContentWin32, WaitsForAReaderToCloseTheFile)
{
    Folder folder;
    const std::string file = folder.File("cfg.xml");
    Write(file, "old");
    FILE* reader = std::fopen(file.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    // Closes the file from a second thread, since this one is inside ReplaceFileContent by then.
    // The replace has to keep trying for about 300 ms to succeed.
    std::thread closer([&] {
        Sleep(300);
        std::fclose(reader);
    });
    EXPECT_EQ(ReplaceFileContent(file, "new"), ReplaceOutcome::Replaced);
    // Must come before reader is assigned again: the thread captured the variable by reference and
    // would otherwise race with the second fopen.
    closer.join();
    EXPECT_EQ(Read(file), "new");

    // One that never closes it: the file stays as it was, with no temporary.
    reader = std::fopen(file.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    // Nothing can close the file during this call, because the handle belongs to the calling
    // thread. The call returning at all shows that the wait has an end.
    EXPECT_EQ(ReplaceFileContent(file, "newer"), ReplaceOutcome::WriteFailed);
    // Closed before the folder is cleaned up, as an open file that does not share deletion could
    // not be deleted.
    std::fclose(reader);
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"cfg.xml"});
}

TEST(ReplaceFileContentWin32, LeavesFoldersAndDevices)
{
    Folder folder;
    ASSERT_TRUE(CreateDirectoryA(folder.File("sub").c_str(), nullptr));
    EXPECT_EQ(ReplaceFileContent(folder.File("sub"), "x"), ReplaceOutcome::NotRegularFile);
    // NUL is a reserved device name that accepts writes and drops them, so a plain write would
    // seem to succeed. It must be turned down by its kind, like the folder above.
    EXPECT_EQ(ReplaceFileContent("NUL", "x"), ReplaceOutcome::NotRegularFile);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"sub"});
}

// The user this process runs as.
std::vector<unsigned char> CurrentUserSid()
{
    std::vector<unsigned char> sid;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return sid;
    DWORD size = 0;
    // Called without a buffer, this fails as intended and stores the size needed. If it stores
    // none, size stays 0 and the function returns an empty SID, which the caller asserts against.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size))
    {
        // User.Sid points into the user buffer, so the bytes are copied out before that buffer
        // goes away.
        PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        const unsigned char* bytes = static_cast<const unsigned char*>(userSid);
        sid.assign(bytes, bytes + GetLengthSid(userSid));
    }
    CloseHandle(token);
    return sid;
}

TEST(ReplaceFileContentWin32, TemporaryGrantsItsOwnerAlone)
{
    // One access entry, copied out of the descriptor. The SID is kept as bytes, so it outlives the
    // descriptor and can be compared with ==.
    struct S_Entry
    {
        BYTE m_type;
        ACCESS_MASK m_mask;
        std::vector<unsigned char> m_sid;
    };
    std::vector<S_Entry> entries;
    bool read = false;
    bool isProtected = false;
    Folder folder;
    EXPECT_EQ(ReplaceFileContent(folder.File("cfg.xml"), "x",
                                 [&](const std::string& temporary) {
                                     PACL dacl = nullptr;
                                     PSECURITY_DESCRIPTOR descriptor = nullptr;
                                     // The list that dacl points to lies inside descriptor, so
                                     // only descriptor is freed, after the loop has copied what it
                                     // needs. Returning false on an error turns the outcome into
                                     // CheckFailed and so fails the test.
                                     if (GetNamedSecurityInfoA(temporary.c_str(), SE_FILE_OBJECT,
                                                               DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                                               nullptr, &descriptor) != ERROR_SUCCESS)
                                         return false;
                                     SECURITY_DESCRIPTOR_CONTROL control = 0;
                                     DWORD revision = 0;
                                     GetSecurityDescriptorControl(descriptor, &control, &revision);
                                     isProtected = (control & SE_DACL_PROTECTED) != 0;
                                     // A null list means that access is not restricted at all. The
                                     // loop then does nothing, read stays false, and the assertion
                                     // after the call reports it instead of taking it for an empty
                                     // list.
                                     for (DWORD i = 0; dacl && i < dacl->AceCount; ++i)
                                     {
                                         ACCESS_ALLOWED_ACE* ace = nullptr;
                                         if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)))
                                             continue;
                                         // The SID is stored inline at the end of the entry.
                                         // SidStart is just its first part, so its address is the
                                         // address of the SID and GetLengthSid gives the true
                                         // length.
                                         const unsigned char* sid = reinterpret_cast<const unsigned char*>(&ace->SidStart);
                                         entries.push_back({ace->Header.AceType, ace->Mask,
                                                            std::vector<unsigned char>(sid, sid + GetLengthSid(&ace->SidStart))});
                                     }
                                     read = dacl != nullptr;
                                     LocalFree(descriptor);
                                     return true;
                                 }),
              ReplaceOutcome::Replaced);
    ASSERT_TRUE(read) << "the temporary has an access list";
    const std::vector<unsigned char> owner = CurrentUserSid();
    ASSERT_FALSE(owner.empty());
    // Bits beyond FILE_ALL_ACCESS are accepted, but none of its own may be missing: an entry with
    // read access alone does not count.
    const auto grantsOwnerAll = [&](const S_Entry& entry) {
        return entry.m_type == ACCESS_ALLOWED_ACE_TYPE && entry.m_sid == owner &&
               (entry.m_mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
    };
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), grantsOwnerAll), 1) << "the owner may do everything";
    if (!UnderWine())
    {
        EXPECT_EQ(entries.size(), 1u) << "and no one else anything";
        EXPECT_TRUE(isProtected) << "nothing inherited from the folder";
        return;
    }
    // Wine keeps a file's security as Unix permission bits and reads back a
    // list made from them: the owner's entry, and the local system's, which
    // Wine adds to every file. A file anyone else may read would carry an
    // entry for Everyone (S-1-1-0); there must be none but those two.
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    // Builds S-1-5-18, the local system account: the NT authority with a single sub-authority, so
    // the seven numbers after it are unused.
    ASSERT_TRUE(AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
    const unsigned char* systemBytes = static_cast<const unsigned char*>(system);
    // Copied before FreeSid releases the memory that systemBytes points to.
    const std::vector<unsigned char> systemSid(systemBytes, systemBytes + GetLengthSid(system));
    FreeSid(system);
    for (const S_Entry& entry : entries)
        EXPECT_TRUE(entry.m_sid == owner || entry.m_sid == systemSid) << "an entry for another account";
}

TEST(ReplaceFileContentWin32, RemovesTheTemporariesOfWritersThatDied)
{
    Folder folder;
    const std::string file = folder.File("cfg.xml");
    Write(file, "old");
    // Process ids are multiples of 4: 4003 never names a process.
    Write(file + ".velcore.4003.7.tmp", "half");
    // The part where the process id belongs is "x", not a number, so this name does not count as a
    // temporary and must survive the cleanup.
    Write(file + ".velcore.x.7.tmp", "keep");
    // The cleanup is a side effect of an ordinary replace of the same target; no separate call is
    // needed.
    EXPECT_EQ(ReplaceFileContent(file, "new"), ReplaceOutcome::Replaced);
    std::vector<std::string> entries = folder.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"cfg.xml", "cfg.xml.velcore.x.7.tmp"}));
}

TEST(FileLockWin32, ASecondLockWaitsForTheFirst)
{
    Folder folder;
    const std::string file = folder.File("cfg.xml");
    Write(file, "<a/>");
    // Written by the waiter and read by this thread while both run, hence atomic.
    std::atomic<bool> second{false};
    // Kept on the heap so that the lock can be released in the middle of the test with reset().
    auto first = std::make_unique<velcore_tool::FileLock>(file);
    ASSERT_TRUE(first->IsHeld());
    // The constructor blocks until the first lock is gone, so second is set only after that. The
    // lock therefore also holds between two threads of one process. The unnamed lock is released
    // at the end of the statement.
    std::thread waiter([&] { second = velcore_tool::FileLock(file).IsHeld(); });
    // Gives the waiter time to reach the lock. A waiter that gave up early would also leave second
    // false here, but then the check after join() fails.
    Sleep(300);
    EXPECT_FALSE(second);
    first.reset();
    waiter.join();
    EXPECT_TRUE(second);
    // Locking does not create the file: a missing one gives an object that holds nothing and says
    // why.
    const velcore_tool::FileLock missing(folder.File("missing.xml"));
    EXPECT_FALSE(missing.IsHeld());
    EXPECT_FALSE(missing.Reason().empty());
}

} // namespace
