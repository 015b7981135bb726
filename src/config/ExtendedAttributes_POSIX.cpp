// SPDX-License-Identifier: BSL-1.0
#include "config/ExtendedAttributes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace velcore {

namespace {

// The names of fd's extended attributes; a file system without them has
// none.
bool ListNames(int fd, std::vector<std::string>& names)
{
    names.clear();
    std::string buffer;
    for (;;)
    {
        // A zero size only asks how much room is needed. The list can grow before the second call,
        // which then fails with ERANGE and sends the loop round again.
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        buffer.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t listed = size > 0 ? ::flistxattr(fd, &buffer[0], buffer.size()) : 0;
        if (listed < 0 && errno == ERANGE)
            continue;
        if (listed < 0)
            return false;
        buffer.resize(static_cast<std::size_t>(listed));
        break;
    }
    // Names lie back to back, each ended by a zero byte: "user.a\0user.b\0" moves at from 0 to 7
    // to 14 and yields two names.
    for (std::size_t at = 0; at < buffer.size();)
    {
        const std::size_t end = buffer.find('\0', at);
        const std::size_t stop = end == std::string::npos ? buffer.size() : end;
        if (stop > at)
            names.push_back(buffer.substr(at, stop - at));
        at = stop + 1;
    }
    return true;
}

// Asks for the size, then reads, and starts over when the value grew in between. An empty value
// skips the second call, which with size 0 would only ask for the size again.
bool ReadValue(int fd, const std::string& name, std::string& value)
{
    for (;;)
    {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t read = size > 0 ? ::fgetxattr(fd, name.c_str(), &value[0], value.size()) : 0;
        if (read < 0 && errno == ERANGE)
            continue;
        if (read < 0)
            return false;
        value.resize(static_cast<std::size_t>(read));
        return true;
    }
}

} // namespace

bool CopyExtendedAttributes(int from, int to)
{
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    // Both lists are taken before anything changes, so a failed listing leaves to untouched.
    if (!ListNames(from, wanted) || !ListNames(to, present))
        return false;
    for (const std::string& name : wanted)
    {
        std::string value;
        if (!ReadValue(from, name, value) || ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    // With a and b on from, and b and c on to, the loop above sets a and b and this one removes
    // only c.
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    return true;
}

} // namespace velcore
