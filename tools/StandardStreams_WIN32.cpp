// SPDX-License-Identifier: BSL-1.0
#include "StandardStreams.h"

#include <win32/win32.h>

#include <Poco/Random.h>
#include <Poco/UnicodeConverter.h>

namespace velcore_tool {

void KeepBrokenPipesFromEndingTheTool()
{
    // Windows has no SIGPIPE: a write to a closed pipe already fails with
    // ERROR_NO_DATA, which the tool reports.
}

std::string MakePrivateFolder(const std::string& prefix)
{
    // Made in the user's temporary folder, it inherits its access list:
    // this user only.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    Poco::Random random;
    random.seed();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += letters[random.next(sizeof letters - 1)];
        std::wstring wide;
        Poco::UnicodeConverter::convert(name, wide);
        if (::CreateDirectoryW(wide.c_str(), nullptr))
            return name;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            throw ToolError("cannot make a folder " + name + " (Windows error " + std::to_string(::GetLastError()) + ")");
    }
    throw ToolError("cannot make a new folder " + prefix + "XXXXXX");
}

} // namespace velcore_tool
