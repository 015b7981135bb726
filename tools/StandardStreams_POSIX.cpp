// SPDX-License-Identifier: BSL-1.0
#include "StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velcore_tool {

void KeepBrokenPipesFromEndingTheTool()
{
    // A write to a closed pipe then fails with EPIPE, which the tool reports.
    std::signal(SIGPIPE, SIG_IGN);
}

std::string MakePrivateFolder(const std::string& prefix)
{
    std::vector<char> name(prefix.begin(), prefix.end());
    const char pattern[] = "XXXXXX";
    name.insert(name.end(), pattern, pattern + sizeof pattern);
    if (!::mkdtemp(name.data()))
        throw ToolError("cannot make a folder " + prefix + pattern + ": " + std::strerror(errno));
    return name.data();
}

} // namespace velcore_tool
