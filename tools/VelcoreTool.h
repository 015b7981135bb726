// SPDX-License-Identifier: BSL-1.0
#pragma once
// The velcore command-line tool: its first argument names a command; every
// command has --help.
#include "ToolCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace velcore_tool {

class VelcoreTool
{
public:
    VelcoreTool();

    // Exit statuses.
    enum { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_BAD_USAGE = 2 };

    // Runs the words after the program's name; errors of any kind end as one
    // line on standard error.
    int Run(const std::vector<std::string>& words);

private:
    std::string GeneralHelp() const;
    // The command named, with the options given; throws ToolError.
    int RunCommand(ToolCommand* command, const std::vector<std::string>& args, const OptionValues& options);
    ToolCommand* Find(const std::string& name) const;

    std::vector<std::unique_ptr<ToolCommand>> m_vCommands;
};

// Runs the tool on a command line in UTF-8, the program's name first, and
// returns its exit status; errors of any kind end as one line on standard
// error.
int RunTool(const std::vector<std::string>& args);

} // namespace velcore_tool
