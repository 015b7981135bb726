#include "config/ReplaceFileContent.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velcore {

namespace {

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

} // namespace

bool ReplaceFileContent(const std::string& path, const std::string& content)
{
    struct stat original;
    const bool exists = ::stat(path.c_str(), &original) == 0;
    const std::string temporary = TemporaryNameBeside(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool written = WriteAll(fd, content);
    if (written && exists)
        written = ::fchmod(fd, original.st_mode & 07777) == 0;
    if (written)
        written = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        written = false;
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace velcore
