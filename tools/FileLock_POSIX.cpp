// SPDX-License-Identifier: BSL-1.0
#include "FileLock.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velcore_tool {

namespace {

int Descriptor(void* handle)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

void* Handle(int fd)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd));
}

} // namespace

// flock on the file itself. A writer replaces the file by renaming a new
// one over it, so a waiter may end up holding the lock of a file that no
// longer has the name: it then checks that the name still leads to the file
// it locked, and locks the new one otherwise.
FileLock::FileLock(const std::string& path) : m_pHandle(Handle(-1)), m_bHeld(false)
{
    for (;;)
    {
        // Looked at before it is opened: opening a FIFO may wait for a
        // writer, or wake one.
        struct stat named;
        if (::stat(path.c_str(), &named) != 0)
        {
            m_sReason = std::strerror(errno);
            return;
        }
        if (!S_ISREG(named.st_mode))
        {
            m_sReason = "not a regular file";
            return;
        }
        // Non-blocking, for a FIFO put in the file's place meanwhile.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
        {
            m_sReason = std::strerror(errno);
            return;
        }
        struct stat locked;
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode))
        {
            m_sReason = "not a regular file";
            ::close(fd);
            return;
        }
        int result;
        while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR)
        {
        }
        if (result != 0)
            m_sReason = std::strerror(errno);
        struct stat current;
        if (result == 0 && ::stat(path.c_str(), &current) == 0 && current.st_dev == locked.st_dev &&
            current.st_ino == locked.st_ino)
        {
            m_pHandle = Handle(fd);
            m_bHeld = true;
            m_identity.m_ullVolume = static_cast<unsigned long long>(locked.st_dev);
            m_identity.m_ullFile = static_cast<unsigned long long>(locked.st_ino);
            velcore::RemoveStaleTemporaries(path);
            return;
        }
        ::close(fd);
        if (result != 0)
            return;
    }
}

FileLock::~FileLock()
{
    if (m_bHeld)
        ::close(Descriptor(m_pHandle));
}

bool FileLock::IsHeld() const
{
    return m_bHeld;
}

std::string FileLock::ReadablePath() const
{
    return m_bHeld ? "/proc/self/fd/" + std::to_string(Descriptor(m_pHandle)) : std::string();
}

} // namespace velcore_tool
