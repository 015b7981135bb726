// The safe replace behind the configuration dumps and the tool's writes,
// on real files, links, FIFOs, sockets and device nodes in a fresh folder.
#include "config/ConfigTestFiles.h"
#include "config/ReplaceFileContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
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

    // A disk that fills up: the child may write files of at most 1 KiB.
    const pid_t child = fork();
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(ReplaceFileContent(file, std::string(8192, 'n')) == ReplaceOutcome::WriteFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

} // namespace
