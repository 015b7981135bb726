#include "config/ReplaceFileContent.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace velcore {

namespace {

// As the kernel allows for one path.
const int kMaxLinks = 40;

bool WriteAll(int fd, const std::string& content)
{
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name that path finally designates once its symbolic links are
// followed; a link to a name that does not exist yet gives that name, so
// the write creates it. False for a loop.
bool FollowLinks(const std::string& path, std::string& final)
{
    final = path;
    for (int i = 0; i < kMaxLinks; ++i)
    {
        struct stat info;
        if (::lstat(final.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(final.c_str(), &target[0], target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return false;
        target.resize(static_cast<std::size_t>(length));
        final = target.front() == '/' ? target : FolderOf(final) + "/" + target;
    }
    return false;
}

// The permission bits a plain create with mode 0666 gives: 0666 less the
// umask, read from /proc because umask() would change it for every thread.
mode_t NewFileMode()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0644;
}

// Whether process pid may still be running (another user's counts too).
bool IsRunning(unsigned long pid)
{
    if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Removes the temporaries that writers which no longer run left beside
// final. Other writers' temporaries in progress are kept.
void RemoveStaleTemporaries(const std::string& final)
{
    const std::string folder = FolderOf(final);
    const std::string base = NameOf(final);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const unsigned long self = static_cast<unsigned long>(::getpid());
    while (const dirent* entry = ::readdir(dir))
    {
        unsigned long pid = 0;
        if (!IsTemporaryOf(entry->d_name, base, pid) || pid == self || IsRunning(pid))
            continue;
        const std::string stale = folder + "/" + entry->d_name;
        struct stat info;
        if (::lstat(stale.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(stale.c_str());
    }
    ::closedir(dir);
}

// Flushes the folder's entries, so the rename survives a power loss.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ReplaceOutcome ReplaceFileContent(const std::string& path, const std::string& content, const ReplaceCheck& check)
{
    std::string final;
    if (!FollowLinks(path, final))
        return ReplaceOutcome::WriteFailed;
    struct stat original;
    const bool exists = ::stat(final.c_str(), &original) == 0;
    if (!exists && errno != ENOENT)
        return ReplaceOutcome::WriteFailed;
    if (exists && !S_ISREG(original.st_mode))
        return ReplaceOutcome::NotRegularFile;

    const std::string temporary = TemporaryNameBeside(final);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return ReplaceOutcome::WriteFailed;
    ReplaceOutcome outcome = ReplaceOutcome::Replaced;
    if (!WriteAll(fd, content) || ::fsync(fd) != 0)
        outcome = ReplaceOutcome::WriteFailed;
    else if (check && !check(temporary))
        outcome = ReplaceOutcome::CheckFailed;
    if (outcome == ReplaceOutcome::Replaced)
    {
        // Owner and group where this process may set them (the group alone
        // when only that is allowed); the permissions last, since a change
        // of owner clears the set-id bits.
        if (exists && (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) &&
            ::fchown(fd, original.st_uid, original.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
        const mode_t mode = exists ? (original.st_mode & 07777) : NewFileMode();
        if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
            outcome = ReplaceOutcome::WriteFailed;
    }
    if (::close(fd) != 0 && outcome == ReplaceOutcome::Replaced)
        outcome = ReplaceOutcome::WriteFailed;
    if (outcome == ReplaceOutcome::Replaced && ::rename(temporary.c_str(), final.c_str()) != 0)
        outcome = ReplaceOutcome::WriteFailed;
    if (outcome != ReplaceOutcome::Replaced)
    {
        ::unlink(temporary.c_str());
        return outcome;
    }
    SyncFolder(FolderOf(final));
    RemoveStaleTemporaries(final);
    return outcome;
}

} // namespace velcore
