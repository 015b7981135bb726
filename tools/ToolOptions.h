// SPDX-License-Identifier: BSL-1.0
#pragma once
// The options of the tool: their names, the value they take and their help.
#include <string>
#include <vector>

namespace velcore_tool {

struct S_ToolOption
{
    const char* m_pName;      // the long name, without "--"
    char m_cLetter;           // the short name's letter ('-x'), or 0
    const char* m_pValueName; // the value it takes ("BYTES"), or null for none
    const char* m_pHelp;      // lines for the help, "\n" between them
    bool m_bEveryCommand;     // taken by every command (else by the forms that name it)
};

const std::vector<S_ToolOption>& ToolOptions();

// The option of a word given exactly as "--name", "--name=VALUE" or "-x"
// (no abbreviation, no letters run together), or null; value receives what
// follows "=", and hasValue whether there was one.
const S_ToolOption* FindToolOption(const std::string& word, std::string& value, bool& hasValue);

// The help lines of the options of every command (everyCommand) or of the
// others: "  -x, --name VALUE  help", the help in one column.
std::string OptionsHelp(bool everyCommand);

} // namespace velcore_tool
