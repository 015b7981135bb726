// SPDX-License-Identifier: BSL-1.0
// The safe replace behind the configuration dumps and the tool's writes,
// on real files, links, FIFOs, sockets and device nodes in a fresh folder.
#include "config/ConfigTestFiles.h"
#include "config/ReplaceFileContent.h"
#include "support/OtherUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using config_test::ReadFile;
using config_test::TempDir;
using config_test::WriteFile;
using velcore::ReplaceFileContent;
using velcore::ReplaceOutcome;

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

struct stat StatOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The value of a file's extended attribute; "(none)" when it has none.
std::string AttributeOf(const std::string& path, const char* name)
{
    char value[512];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
}

// An access list as the kernel stores it in system.posix_acl_access:
// version 2, then (tag, permissions, id) entries ordered by tag. Owner r+w,
// user kUserA r+w, group r, mask r+w, others nothing: the mode's group bits
// show the mask.
std::string AccessListGrantingUserA(unsigned user = velcore_test::kUserA)
{
    struct Entry
    {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    const std::uint32_t none = 0xFFFFFFFFu;
    const Entry entries[] = {{0x01, 6, none}, {0x02, 6, user}, {0x04, 4, none}, {0x10, 6, none}, {0x20, 0, none}};
    const std::uint32_t version = 2;
    std::string list(reinterpret_cast<const char*>(&version), sizeof version);
    list.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return list;
}

// Runs replace in a child whose files may be at most 1 KiB, as on a disk
// that fills up, and returns whether it gave WriteFailed.
bool FailsOnAFullDisk(const std::function<ReplaceOutcome()>& replace)
{
    const pid_t child = fork();
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(replace() == ReplaceOutcome::WriteFailed ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ReplaceFileContent, FollowsLinksToTheFinalFile)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
    const std::string file = dir.File("real/config.xml");
    WriteFile(file, "old");
    // An absolute link to a relative link to the file, and a link to a name
    // that does not exist yet.
    ASSERT_EQ(symlink("real/config.xml", dir.File("relative").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("relative").c_str(), dir.File("absolute").c_str()), 0);
    ASSERT_EQ(symlink("real/new.xml", dir.File("dangling").c_str()), 0);

    EXPECT_EQ(ReplaceFileContent(dir.File("absolute"), "new"), ReplaceOutcome::Replaced);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("absolute"))));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("relative"))));

    EXPECT_EQ(ReplaceFileContent(dir.File("dangling"), "created"), ReplaceOutcome::Replaced);
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("dangling"))));
    EXPECT_EQ(ReadFile(dir.File("real/new.xml")), "created");

    ASSERT_EQ(symlink("loop", dir.File("loop").c_str()), 0);
    EXPECT_EQ(ReplaceFileContent(dir.File("loop"), "x"), ReplaceOutcome::WriteFailed);
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("loop"))));
    EXPECT_EQ(dir.Entries().size(), 5u) << "no temporary left";
}

TEST(ReplaceFileContent, LeavesWhatIsNotARegularFile)
{
    TempDir dir;
    std::vector<std::string> names = {"folder", "fifo", "socket"};
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.File("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A character device like /dev/full, made here: only root may.
    if (geteuid() == 0 && mknod(dir.File("device").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        names.push_back("device");
    else
        std::cout << "not root: the device node case is skipped\n";
    ASSERT_EQ(symlink("fifo", dir.File("link-to-fifo").c_str()), 0);
    names.push_back("link-to-fifo");

    for (const std::string& name : names)
    {
        const mode_t before = ModeOf(dir.File(name));
        EXPECT_EQ(ReplaceFileContent(dir.File(name), "text"), ReplaceOutcome::NotRegularFile) << name;
        EXPECT_EQ(ModeOf(dir.File(name)), before) << name;
    }
    close(sock);
    EXPECT_EQ(dir.Entries().size(), names.size()) << "no temporary left";
}

TEST(ReplaceFileContent, TemporaryIsPrivateUntilItTakesTheFinalMode)
{
    TempDir dir;
    const std::string file = dir.File("secret.xml");
    WriteFile(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    if (geteuid() == 0)
    {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }

    mode_t whileChecked = 0;
    const auto check = [&](const std::string& temporary) {
        whileChecked = ModeOf(temporary);
        return ReadFile(temporary) == "new";
    };
    ASSERT_EQ(ReplaceFileContent(file, "new", check), ReplaceOutcome::Replaced);
    EXPECT_EQ(whileChecked & 07777, 0600u);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (geteuid() == 0)
    {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
    else
        std::cout << "not root: the owner case is skipped\n";

    // A new file gets what a plain create gives under the umask.
    const mode_t mask = umask(027);
    EXPECT_EQ(ReplaceFileContent(dir.File("fresh.xml"), "x"), ReplaceOutcome::Replaced);
    umask(mask);
    EXPECT_EQ(ModeOf(dir.File("fresh.xml")) & 07777, 0640u);
}

TEST(ReplaceFileContent, FailuresLeaveTheFileAndNoTemporary)
{
    TempDir dir;
    const std::string file = dir.File("config.xml");
    const std::string original(4096, 'o');
    WriteFile(file, original);

    EXPECT_EQ(ReplaceFileContent(file, "rejected", [](const std::string&) { return false; }),
              ReplaceOutcome::CheckFailed);
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"config.xml"});

    // A disk that fills up.
    EXPECT_TRUE(FailsOnAFullDisk([&] { return ReplaceFileContent(file, std::string(8192, 'n')); }));
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"config.xml"});
}

TEST(ReplaceFileContent, RemovesTheTemporariesOfWritersThatDied)
{
    TempDir dir;
    const std::string file = dir.File("config.xml");
    WriteFile(file, "old");
    // The id of a process that has ended, and of one that runs.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = "config.xml.velcore." + std::to_string(child) + ".7.tmp";
    const std::string running = "config.xml.velcore." + std::to_string(getppid()) + ".7.tmp";
    // Names that only look alike, and another file's temporary.
    const std::vector<std::string> kept = {running, "config.xml.velcore.x.7.tmp", "config.xml.velcore.1.7.tmp.old",
                                           "other.xml.velcore." + std::to_string(child) + ".7.tmp"};
    WriteFile(dir.File(dead), "half");
    for (const std::string& name : kept)
        WriteFile(dir.File(name), "keep");

    ASSERT_EQ(ReplaceFileContent(file, "new"), ReplaceOutcome::Replaced);
    std::vector<std::string> expected = kept;
    expected.push_back("config.xml");
    std::vector<std::string> entries = dir.Entries();
    std::sort(entries.begin(), entries.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
}

// A file with other names keeps them: it is written in place, as a whole
// that has passed the check, and not at all when the disk is full.
TEST(ReplaceFileContent, AFileWithOtherLinksIsWrittenInPlace)
{
    TempDir dir;
    const std::string file = dir.File("config.xml");
    const std::string other = dir.File("other-name.xml");
    WriteFile(file, "old content");
    ASSERT_EQ(link(file.c_str(), other.c_str()), 0);
    const ino_t inode = StatOf(file).st_ino;

    std::string checked;
    EXPECT_EQ(ReplaceFileContent(file, "new",
                                 [&](const std::string& written) {
                                     checked = ReadFile(written);
                                     return true;
                                 }),
              ReplaceOutcome::Replaced);
    EXPECT_EQ(checked, "new");
    EXPECT_EQ(ReadFile(other), "new") << "the other name sees the new content";
    EXPECT_EQ(StatOf(file).st_ino, inode);
    EXPECT_EQ(StatOf(file).st_nlink, 2u);

    EXPECT_EQ(ReplaceFileContent(file, "rejected", [](const std::string&) { return false; }),
              ReplaceOutcome::CheckFailed);
    EXPECT_TRUE(FailsOnAFullDisk([&] { return ReplaceFileContent(file, std::string(8192, 'n')); }));
    EXPECT_EQ(ReadFile(file), "new");
    std::vector<std::string> entries = dir.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"config.xml", "other-name.xml"})) << "no temporary left";
}

// The access list and the other extended attributes stay; an access list
// that the folder gives new files does not come with the replace.
TEST(ReplaceFileContent, KeepsAccessListAndExtendedAttributes)
{
    TempDir dir;
    const std::string file = dir.File("config.xml");
    WriteFile(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const std::string list = AccessListGrantingUserA();
    if (setxattr(file.c_str(), "user.origin", "workshop", 8, 0) != 0 ||
        setxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "the temporary folder takes no extended attributes or access lists: " << std::strerror(errno);
    const std::string kept = AttributeOf(file, "system.posix_acl_access");
    ASSERT_EQ(ModeOf(file) & 07777, 0660u) << "the group bits show the mask";

    EXPECT_EQ(ReplaceFileContent(file, "new"), ReplaceOutcome::Replaced);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(AttributeOf(file, "system.posix_acl_access"), kept);
    EXPECT_EQ(AttributeOf(file, "user.origin"), "workshop");
    EXPECT_EQ(ModeOf(file) & 07777, 0660u);

    // A folder that gives new files an access list, around a file that has
    // none.
    ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0755), 0);
    const std::string plain = dir.File("shared/plain.xml");
    WriteFile(plain, "old");
    ASSERT_EQ(chmod(plain.c_str(), 0644), 0);
    ASSERT_EQ(setxattr(dir.File("shared").c_str(), "system.posix_acl_default", list.data(), list.size(), 0), 0);
    EXPECT_EQ(ReplaceFileContent(plain, "new"), ReplaceOutcome::Replaced);
    EXPECT_EQ(ReadFile(plain), "new");
    EXPECT_EQ(AttributeOf(plain, "system.posix_acl_access"), "(none)");
    EXPECT_EQ(ModeOf(plain) & 07777, 0644u);
}

// Other users' files, and folders the writer may not write: a replace by
// rename where the result is the same file, a write in place where only
// that keeps it, and no write where writing the file itself would fail.
TEST(ReplaceFileContent, WritesOnlyWhatTheCallerMayWriteAndKeepsItsOwner)
{
    using velcore_test::kSharedGroup;
    using velcore_test::kUserA;
    using velcore_test::kUserB;
    if (!velcore_test::CanBecomeOtherUsers())
        GTEST_SKIP() << "not root: other users' files cannot be made";
    const struct
    {
        const char* name;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t fileOwner;
        mode_t fileMode;
        ReplaceOutcome outcome;
        bool inPlace; // the file itself, not a new one, holds the content after
    } cases[] = {
        {"another user's file in a folder the group may write", 0, 0775, kUserB, 0664, ReplaceOutcome::Replaced, true},
        {"the writer's own file, read-only", kUserA, 0755, kUserA, 0444, ReplaceOutcome::WriteFailed, true},
        {"another user's file the writer may not write", kUserA, 0755, kUserB, 0644, ReplaceOutcome::WriteFailed,
         true},
        {"a file the writer may write in a folder it may not", 0, 0755, kUserA, 0644, ReplaceOutcome::Replaced, true},
        {"the writer's own file in its own folder", kUserA, 0755, kUserA, 0600, ReplaceOutcome::Replaced, false},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        const std::string folder = dir.File("folder");
        const std::string file = folder + "/config.xml";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        WriteFile(file, "old");
        ASSERT_EQ(chown(file.c_str(), c.fileOwner, kSharedGroup), 0);
        ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folderOwner, kSharedGroup), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        const ino_t inode = StatOf(file).st_ino;

        const int outcome = velcore_test::RunAsUser(kUserA, kSharedGroup, [&] {
            return static_cast<int>(ReplaceFileContent(file, "new"));
        });
        EXPECT_EQ(outcome, static_cast<int>(c.outcome)) << c.name;
        const bool replaced = c.outcome == ReplaceOutcome::Replaced;
        EXPECT_EQ(ReadFile(file), replaced ? "new" : "old") << c.name;
        const struct stat after = StatOf(file);
        EXPECT_EQ(after.st_uid, c.fileOwner) << c.name;
        EXPECT_EQ(after.st_gid, kSharedGroup) << c.name;
        EXPECT_EQ(after.st_mode & 07777, c.fileMode) << c.name;
        EXPECT_EQ(after.st_ino == inode, c.inPlace) << c.name;
        std::vector<std::string> names;
        Poco::File(folder).list(names);
        EXPECT_EQ(names, std::vector<std::string>{"config.xml"}) << c.name << ": no temporary left";
    }
}

// A link in a sticky folder that others may write is followed only where
// the kernel's protection of such links would follow it, whatever the
// machine's setting: when this user, or the folder's owner, owns the link.
TEST(ReplaceFileContent, FollowsLinksInStickyFoldersOnlyAsTheKernelWould)
{
    using velcore_test::kUserA;
    if (!velcore_test::CanBecomeOtherUsers())
        GTEST_SKIP() << "not root: links of other users cannot be made";
    const struct
    {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        const char* path; // in the folder; "link" leads to the file, "folder-link" to its folder
        bool followed;
    } cases[] = {
        {"another user's link", 01777, 0, kUserA, "link", false},
        {"another user's link to the folder", 01777, 0, kUserA, "folder-link/secret.xml", false},
        {"this user's link", 01777, 0, 0, "link", true},
        {"a link of the folder's owner", 01777, kUserA, kUserA, "link", true},
        {"another user's link in a folder that is not sticky", 0777, 0, kUserA, "link", true},
        {"another user's link in a sticky folder only its group may write", 01775, 0, kUserA, "link", true},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        ASSERT_EQ(mkdir(dir.File("private").c_str(), 0700), 0);
        const std::string secret = dir.File("private/secret.xml");
        WriteFile(secret, "secret");
        ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
        const std::string sticky = dir.File("sticky");
        ASSERT_EQ(mkdir(sticky.c_str(), 0700), 0);
        ASSERT_EQ(chown(sticky.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(chmod(sticky.c_str(), c.folderMode), 0);
        for (const auto& made : {std::make_pair(secret, sticky + "/link"),
                                 std::make_pair(dir.File("private"), sticky + "/folder-link")})
        {
            ASSERT_EQ(symlink(made.first.c_str(), made.second.c_str()), 0);
            ASSERT_EQ(lchown(made.second.c_str(), c.linkOwner, 0), 0);
        }

        std::string reason;
        const ReplaceOutcome outcome = ReplaceFileContent(sticky + "/" + c.path, "new", {}, &reason);
        EXPECT_EQ(outcome, c.followed ? ReplaceOutcome::Replaced : ReplaceOutcome::WriteFailed) << c.name;
        EXPECT_EQ(ReadFile(secret), c.followed ? "new" : "secret") << c.name;
        if (!c.followed)
        {
            EXPECT_NE(reason.find("not followed"), std::string::npos) << c.name << ": " << reason;
        }
        EXPECT_TRUE(S_ISLNK(ModeOf(sticky + "/link"))) << c.name;
    }
}

// The write stays in the folder the name led to when it began, and with
// the locked file named, reaches that file or nothing.
TEST(ReplaceFileContent, WritesOnlyTheFileMeant)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0755), 0);
    const std::string file = dir.File("folder/config.xml");
    WriteFile(file, "old");
    WriteFile(dir.File("elsewhere/config.xml"), "elsewhere");
    const struct stat info = StatOf(file);
    velcore::FileIdentity locked;
    locked.m_ullVolume = info.st_dev;
    locked.m_ullFile = info.st_ino;

    // The folder is swapped for a link to another one while the content is
    // checked.
    const auto swapFolder = [&](const std::string&) {
        return rename(dir.File("folder").c_str(), dir.File("moved").c_str()) == 0 &&
               symlink("elsewhere", dir.File("folder").c_str()) == 0;
    };
    std::string reason;
    EXPECT_EQ(ReplaceFileContent(file, "new", swapFolder, &reason, &locked), ReplaceOutcome::Replaced) << reason;
    EXPECT_EQ(ReadFile(dir.File("moved/config.xml")), "new");
    EXPECT_EQ(ReadFile(dir.File("elsewhere/config.xml")), "elsewhere");
    std::vector<std::string> names;
    Poco::File(dir.File("moved")).list(names);
    EXPECT_EQ(names, std::vector<std::string>{"config.xml"}) << "no temporary left";

    // Now the name leads to another file than the locked one.
    EXPECT_EQ(ReplaceFileContent(file, "newer", {}, &reason, &locked), ReplaceOutcome::WriteFailed);
    EXPECT_EQ(reason, "the name no longer leads to the file that was read and locked");
    EXPECT_EQ(ReadFile(dir.File("elsewhere/config.xml")), "elsewhere");
}

} // namespace
