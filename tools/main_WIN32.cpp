// SPDX-License-Identifier: BSL-1.0
#include "VelcoreTool.h"

#include <win32/codepage.h>

#include <string>
#include <vector>

// The wide command line holds every character of the arguments; the narrow
// one only those of the ANSI code page. The tool takes them in UTF-8, as
// on Linux (linked with -municode).
extern "C" int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(velwin32::WideToUtf8(argv[i]));
    return velcore_tool::RunTool(args);
}
