// SPDX-License-Identifier: BSL-1.0
#include "config/ReplaceFileContent.h"

#include "config/ExtendedAttributes.h"
#include "config/FileLocation.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velcore {

namespace {

// A descriptor, closed at the end of its scope.
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor(int fd = -1) : m_iFd(fd) {}
    ~ScopedDescriptor() { Reset(); }
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
    int Get() const { return m_iFd; }
    bool IsOpen() const { return m_iFd >= 0; }
    // Closes the descriptor now; false when the close reports an error.
    bool Reset(int fd = -1)
    {
        const bool closed = m_iFd < 0 || ::close(m_iFd) == 0;
        m_iFd = fd;
        return closed;
    }

private:
    int m_iFd;
};

using Report = ReplaceReport;

const char* const kNotRegular = "not a regular file";
const char* const kNotLoadingBack = "the content written did not pass the check";
const char* const kNotTheLockedFile = "the name no longer leads to the file that was read and locked";
const char* const kChanged = "the file was changed or moved by another process during the write";

bool WriteAll(int fd, const std::string& content, off_t offset = -1)
{
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0)
    {
        const ssize_t written = offset < 0 ? ::write(fd, data, left) : ::pwrite(fd, data, left, offset);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
        if (offset >= 0)
            offset += written;
    }
    return true;
}

bool IsSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsFile(const struct stat& info, const FileIdentity& identity)
{
    return static_cast<unsigned long long>(info.st_dev) == identity.m_ullVolume &&
           static_cast<unsigned long long>(info.st_ino) == identity.m_ullFile;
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

// Removes the temporaries that writers which no longer run left beside the
// located file. Other writers' temporaries in progress are kept.
void RemoveStaleTemporariesIn(const FileLocation& where)
{
    const int listing = ::openat(where.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir)
    {
        ::close(listing);
        return;
    }
    const unsigned long self = static_cast<unsigned long>(::getpid());
    while (const dirent* entry = ::readdir(dir))
    {
        unsigned long pid = 0;
        if (!IsTemporaryOf(entry->d_name, where.Name(), pid) || pid == self || IsRunning(pid))
            continue;
        struct stat info;
        if (::fstatat(where.Folder(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(where.Folder(), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Flushes the folder's entries, so that a rename survives a power loss;
// best effort, as a folder this process may not read cannot be opened.
void SyncFolder(const FileLocation& where)
{
    ScopedDescriptor folder(::openat(where.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen())
        ::fsync(folder.Get());
}

// Gives the temporary the owner, group, extended attributes (the access
// list among them) and mode of the file it is to replace, and says whether
// it now looks the same. The mode comes last: a change of owner clears the
// set-id bits, and the mode also sets an access list's mask.
bool TakeOverIdentity(const struct stat& original, int file, int temporary)
{
    if ((original.st_uid != ::geteuid() || original.st_gid != ::getegid()) &&
        ::fchown(temporary, original.st_uid, original.st_gid) != 0)
        return false;
    if (!CopyExtendedAttributes(file, temporary) || ::fchmod(temporary, original.st_mode & 07777) != 0)
        return false;
    struct stat now;
    return ::fstat(temporary, &now) == 0 && now.st_uid == original.st_uid && now.st_gid == original.st_gid &&
           (now.st_mode & 07777) == (original.st_mode & 07777);
}

// Puts a new file in the place of a name that had none: a file that
// appeared there meanwhile is not replaced.
bool RenameIntoFreeName(const FileLocation& where, const std::string& temporary)
{
    if (::renameat2(where.Folder(), temporary.c_str(), where.Folder(), where.Name().c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat info;
    if (::fstatat(where.Folder(), where.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return ::renameat(where.Folder(), temporary.c_str(), where.Folder(), where.Name().c_str()) == 0;
}

// What a replace by rename came to: done (either way), or the new file
// could not be made the same file as the old one.
enum class RenameResult
{
    Done,
    NotTheSameFile,
};

// The replace by rename. original and file describe the existing file
// (null and -1 for a new one); outcome and the report's reason are set when
// Done.
RenameResult ReplaceByRename(const FileLocation& where, const struct stat* original, int file,
                             const std::string& content, const ReplaceCheck& check, const Report& report,
                             ReplaceOutcome& outcome)
{
    const std::string temporary = TemporaryNameBeside(where.Name());
    ScopedDescriptor fd(::openat(where.Folder(), temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.IsOpen())
    {
        // A folder the caller may not write: the file itself may be.
        if (original && (errno == EACCES || errno == EPERM))
            return RenameResult::NotTheSameFile;
        outcome = report.FailWithSystemError();
        return RenameResult::Done;
    }
    RenameResult result = RenameResult::Done;
    outcome = ReplaceOutcome::Replaced;
    if (!WriteAll(fd.Get(), content) || ::fsync(fd.Get()) != 0)
        outcome = report.FailWithSystemError();
    else if (check && !check(where.PathOf(temporary)))
        outcome = report.Fail(ReplaceOutcome::CheckFailed, kNotLoadingBack);
    else if (original && !TakeOverIdentity(*original, file, fd.Get()))
        result = RenameResult::NotTheSameFile;
    else if ((!original && ::fchmod(fd.Get(), NewFileMode()) != 0) || ::fsync(fd.Get()) != 0)
        outcome = report.FailWithSystemError();
    if (!fd.Reset() && result == RenameResult::Done && outcome == ReplaceOutcome::Replaced)
        outcome = report.FailWithSystemError();
    if (result == RenameResult::Done && outcome == ReplaceOutcome::Replaced)
    {
        // The name must still lead to the file that was opened (and locked).
        struct stat current;
        if (original && (::fstatat(where.Folder(), where.Name().c_str(), &current, AT_SYMLINK_NOFOLLOW) != 0 ||
                         !IsSameFile(current, *original)))
            outcome = report.Fail(ReplaceOutcome::WriteFailed, kChanged);
        else if (original ? ::renameat(where.Folder(), temporary.c_str(), where.Folder(), where.Name().c_str()) != 0
                          : !RenameIntoFreeName(where, temporary))
            outcome = report.FailWithSystemError();
    }
    if (result != RenameResult::Done || outcome != ReplaceOutcome::Replaced)
        ::unlinkat(where.Folder(), temporary.c_str(), 0);
    else
        SyncFolder(where);
    return result;
}

// The write into the file itself, for a file that a rename would not keep
// the same. The content is checked first in memory (the folder may not take
// a temporary); then room for it is reserved, so that a full disk or the
// file-size limit stops the write before it starts; then it is written over
// the old content from the start, what follows is cut off and the file is
// flushed. What remains: a crash or an I/O error during the write can leave
// the file partly written, the price of keeping the file's identity, as
// editors that write in place accept.
ReplaceOutcome WriteInPlace(int file, const std::string& content, const ReplaceCheck& check, const Report& report)
{
    if (check)
    {
        ScopedDescriptor copy(::memfd_create("velcore-check", MFD_CLOEXEC));
        if (!copy.IsOpen() || !WriteAll(copy.Get(), content))
            return report.FailWithSystemError();
        if (!check("/proc/self/fd/" + std::to_string(copy.Get())))
            return report.Fail(ReplaceOutcome::CheckFailed, kNotLoadingBack);
    }
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        content.size() > static_cast<std::size_t>(limit.rlim_cur))
    {
        errno = EFBIG;
        return report.FailWithSystemError();
    }
    const off_t size = static_cast<off_t>(content.size());
    if (size > 0 && ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return report.FailWithSystemError();
    if (!WriteAll(file, content, 0) || ::ftruncate(file, size) != 0 || ::fsync(file) != 0)
        return report.Fail(ReplaceOutcome::WriteFailed,
                           std::string(std::strerror(errno)) + " (the file may be partly written)");
    return ReplaceOutcome::Replaced;
}

} // namespace

ReplaceOutcome ReplaceFileContent(const std::string& path, const std::string& content, const ReplaceCheck& check,
                                  std::string* reason, const FileIdentity* lockedFile)
{
    const Report report(reason);
    FileLocation where;
    std::string why;
    if (!where.Locate(path, why))
        return report.Fail(ReplaceOutcome::WriteFailed, why);
    struct stat original;
    const bool exists = ::fstatat(where.Folder(), where.Name().c_str(), &original, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return report.FailWithSystemError();
    if (exists && !S_ISREG(original.st_mode))
        return report.Fail(ReplaceOutcome::NotRegularFile, kNotRegular);
    if (lockedFile && (!exists || !IsFile(original, *lockedFile)))
        return report.Fail(ReplaceOutcome::WriteFailed, kNotTheLockedFile);

    // Opening the file for writing tells whether the caller may write it,
    // as the system decides; one it may not is left alone.
    ScopedDescriptor file;
    if (exists)
    {
        file.Reset(::openat(where.Folder(), where.Name().c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.IsOpen())
            return report.FailWithSystemError();
        struct stat opened;
        if (::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !IsSameFile(opened, original))
            return report.Fail(ReplaceOutcome::WriteFailed, kChanged);
    }

    ReplaceOutcome outcome = ReplaceOutcome::WriteFailed;
    const bool renameKeepsIt = !exists || original.st_nlink == 1;
    if (!renameKeepsIt || ReplaceByRename(where, exists ? &original : nullptr, file.Get(), content, check, report,
                                          outcome) == RenameResult::NotTheSameFile)
        outcome = WriteInPlace(file.Get(), content, check, report);
    if (outcome == ReplaceOutcome::Replaced)
        RemoveStaleTemporariesIn(where);
    return outcome;
}

void RemoveStaleTemporaries(const std::string& path)
{
    FileLocation where;
    std::string why;
    if (where.Locate(path, why) && where.Name() != "." && where.Name() != "..")
        RemoveStaleTemporariesIn(where);
}

ReplaceOutcome ReplaceReport::FailWithSystemError() const
{
    return Fail(ReplaceOutcome::WriteFailed, std::strerror(errno));
}

} // namespace velcore
