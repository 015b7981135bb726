// SPDX-License-Identifier: BSL-1.0
#include "VelcoreTool.h"

#include <string>
#include <vector>

// The arguments are the terminal's UTF-8 bytes, passed on as they are.
int main(int argc, char** argv)
{
    return velcore_tool::RunTool(std::vector<std::string>(argv, argv + argc));
}
