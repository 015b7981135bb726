// SPDX-License-Identifier: BSL-1.0
#include "config/FileLocation.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velcore {

namespace {

// As the kernel allows for one path.
const int kMaxLinks = 40;

// Puts path's names in front of names, in order, without empty ones; a
// trailing slash adds ".", so that what comes before it must be a folder.
void PushNames(const std::string& path, std::deque<std::string>& names)
{
    // Gathered separately and inserted as one block to keep their order: "a//b/" in front of "c"
    // gives "a", "b", ".", "c".
    std::deque<std::string> parts;
    std::size_t at = 0;
    while (at < path.size())
    {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > at)
            parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    if (!path.empty() && path.back() == '/')
        parts.push_back(".");
    names.insert(names.begin(), parts.begin(), parts.end());
}

// The kernel's rule for protected links: a link in a sticky folder that
// others may write is followed only by its owner, or when the folder's
// owner owns it too.
bool MayFollow(int folder, const struct stat& link)
{
    struct stat info;
    // A folder that can't be examined counts as one whose links must not be followed.
    if (::fstat(folder, &info) != 0)
        return false;
    // Both bits are needed. In a folder of mode 1777 owned by root, a link of another ordinary
    // user is refused, while root's and this user's own are followed.
    const bool guarded = (info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH);
    return !guarded || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

bool ReadLink(int folder, const std::string& name, off_t size, std::string& target)
{
    // readlinkat cuts a long target without an error, so one spare byte reveals it: a reported
    // size of 10 gives a buffer of 11, and a result of 11 means the target may be incomplete. Some
    // file systems report 0 for a link, hence PATH_MAX.
    target.assign(static_cast<std::size_t>(size > 0 ? size : PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), &target[0], target.size());
    if (length < 0)
        return false;
    if (static_cast<std::size_t>(length) >= target.size())
    {
        errno = ENAMETOOLONG;
        return false;
    }
    target.resize(static_cast<std::size_t>(length));
    return true;
}

} // namespace

FileLocation::~FileLocation()
{
    SetFolder(-1);
}

void FileLocation::SetFolder(int folder)
{
    // Takes ownership of folder and closes the handle held before, so nothing may still need the
    // old one.
    if (m_iFolder >= 0)
        ::close(m_iFolder);
    m_iFolder = folder;
}

std::string FileLocation::PathOf(const std::string& name) const
{
    // Joining to the root as it stands would give "//etc" rather than "/etc".
    return (m_sFolderPath == "/" ? std::string() : m_sFolderPath) + "/" + name;
}

// Keeps the names still to walk in a queue and the folder reached so far in m_iFolder. Ordinary
// folders move the handle down; a link puts its target's names at the front of the queue instead.
// Folder and name are a result only when this returns true.
bool FileLocation::Locate(const std::string& path, std::string& why)
{
    if (path.empty())
    {
        why = std::strerror(ENOENT);
        return false;
    }
    std::deque<std::string> names;
    PushNames(path, names);
    const auto start = [&](bool absolute) {
        SetFolder(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        m_sFolderPath = absolute ? "/" : ".";
        if (names.empty())
            names.push_back(".");
        if (m_iFolder < 0)
            why = std::strerror(errno);
        return m_iFolder >= 0;
    };
    if (!start(path.front() == '/'))
        return false;
    // Counted over the whole walk, links met inside targets included, so two links pointing at
    // each other end with ELOOP.
    int links = 0;
    while (!names.empty())
    {
        const std::string name = names.front();
        names.pop_front();
        const bool last = names.empty();
        struct stat info;
        if (::fstatat(m_iFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            // Only the final name may be missing; a missing folder before it is an error.
            if (errno == ENOENT && last)
            {
                m_sName = name;
                return true;
            }
            why = std::strerror(errno);
            return false;
        }
        if (S_ISLNK(info.st_mode))
        {
            if (++links > kMaxLinks)
            {
                why = std::strerror(ELOOP);
                return false;
            }
            if (!MayFollow(m_iFolder, info))
            {
                why = "the link " + PathOf(name) +
                      " lies in a sticky folder that others may write and belongs neither to this user nor to "
                      "the folder's owner: not followed";
                return false;
            }
            std::string target;
            if (!ReadLink(m_iFolder, name, info.st_size, target))
            {
                why = std::strerror(errno);
                return false;
            }
            if (target.empty())
            {
                why = std::strerror(ENOENT);
                return false;
            }
            // A relative target continues from the folder holding the link, which is still open:
            // in "/a/l/c" with l leading to "x/y", the queue becomes x, y, c, walked from /a.
            PushNames(target, names);
            if (target.front() == '/' && !start(true))
                return false;
            continue;
        }
        // A final name that is itself a folder isn't entered, so the handle stays on its parent.
        if (last)
        {
            m_sName = name;
            return true;
        }
        if (!S_ISDIR(info.st_mode))
        {
            why = std::strerror(ENOTDIR);
            return false;
        }
        // The name may have been replaced since fstatat looked at it; with these flags a link now
        // in its place makes the open fail instead of being followed unchecked.
        const int next = ::openat(m_iFolder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
        {
            why = std::strerror(errno);
            return false;
        }
        m_sFolderPath = PathOf(name);
        // The old handle is closed only here because openat above resolved the name against it.
        SetFolder(next);
    }
    m_sName = ".";
    return true;
}

} // namespace velcore
