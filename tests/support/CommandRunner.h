// SPDX-License-Identifier: BSL-1.0
#pragma once
// Runs a program as a child process and collects its exit status, standard
// output and standard error, for tests of the executables.
#include <map>
#include <string>
#include <vector>

namespace velcore_test {

struct CommandResult
{
    int m_iStatus = -1;
    std::string m_sOut;
    std::string m_sErr;
};

// Runs program with args; input is written to its standard input, env
// entries are added to (or, with an empty value, removed from) its
// environment.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = std::string(),
                         const std::map<std::string, std::string>& env = {});

// RunCommand for a program's text output, its lines ended by "\n": on
// Windows standard output and error are text streams, which end each line
// with "\r\n".
CommandResult RunTextCommand(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input = std::string(),
                             const std::map<std::string, std::string>& env = {});

} // namespace velcore_test
