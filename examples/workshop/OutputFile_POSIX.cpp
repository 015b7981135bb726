// SPDX-License-Identifier: BSL-1.0
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace workshop {
namespace output_file {

namespace {

// Implements the folder and file functions with POSIX calls. CreateNew clears the name, opens a
// new file exclusively and hands the descriptor to a DescriptorBuffer, which writes through it and
// closes it. Failed system calls mostly end in Failure, which adds the system's text for the errno
// value.
std::runtime_error Failure(const std::string& what, int error)
{
    return std::runtime_error(what + ": " + std::strerror(error));
}

// A stream buffer over a file descriptor it owns.
class DescriptorBuffer : public OutputBuffer
{
public:
    explicit DescriptorBuffer(int descriptor) : m_iDescriptor(descriptor) {}
    ~DescriptorBuffer() override
    {
        // Flushing has to happen here: once the base destructor runs, the WriteSome of this class
        // can no longer be reached.
        Flush();
        ::close(m_iDescriptor);
    }

protected:
    std::size_t WriteSome(const char* bytes, std::size_t size) override
    {
        ssize_t written;
        // A signal can interrupt write before any byte has gone out; that is no failure, so the
        // call is repeated.
        do
            written = ::write(m_iDescriptor, bytes, size);
        while (written < 0 && errno == EINTR);
        return written > 0 ? static_cast<std::size_t>(written) : 0;
    }

private:
    int m_iDescriptor;
};

} // namespace

std::string MakePrivateFolder(const std::string& prefix)
{
    std::vector<char> name(prefix.begin(), prefix.end());
    const char pattern[] = "XXXXXX";
    // The array size includes the closing null character, which mkdtemp needs. It replaces the six
    // X in place, hence the writable copy.
    name.insert(name.end(), pattern, pattern + sizeof pattern);
    if (!::mkdtemp(name.data()))
        throw Failure("cannot make a folder " + prefix + pattern, errno);
    return name.data();
}

void MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return;
    // Saved at once, because the stat call below may overwrite errno.
    const int error = errno;
    struct stat info;
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    throw Failure("cannot make the folder " + path, error);
}

std::unique_ptr<std::streambuf> CreateNew(const std::string& path)
{
    struct stat info;
    // Unlike stat, lstat describes a link itself and not its target, which is what lets the next
    // test see it.
    if (::lstat(path.c_str(), &info) == 0)
    {
        if (S_ISLNK(info.st_mode))
            throw std::runtime_error(path + " is a symbolic link: refusing to write through it");
        if (!S_ISREG(info.st_mode))
            throw std::runtime_error(path + " exists and is not a regular file: not replaced");
        // Removed, not truncated: another name (a hard link) of the old file
        // keeps its content.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw Failure("cannot replace " + path, errno);
    }
    else if (errno != ENOENT)
        throw Failure("cannot examine " + path, errno);

    // The trace and the log hold customer data: for this user only.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
    {
        // O_EXCL makes open fail with EEXIST if the name was taken again after the check above.
        if (errno == EEXIST || errno == ELOOP)
            throw std::runtime_error(path + " appeared while it was being created: not written");
        throw Failure("cannot create " + path, errno);
    }
    return std::make_unique<DescriptorBuffer>(descriptor);
}

} // namespace output_file
} // namespace workshop
