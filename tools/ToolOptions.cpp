// SPDX-License-Identifier: BSL-1.0
#include "ToolOptions.h"

namespace velcore_tool {

// Keeps one table of options that both the matching of words and the help text walk, so a new row
// is recognised and documented together. FindToolOption turns one word into a row and the value
// attached to it, and OptionsHelp lays out the rows of one group. The table is a function-local
// static, so pointers to its rows stay valid after the call.
const std::vector<S_ToolOption>& ToolOptions()
{
    static const std::vector<S_ToolOption> options = {
        {"verbose", 'v', nullptr, "write the library's log lines to standard error", true},
        {"max-input", 'm', "N",
         "read at most N bytes from standard input (default 64M;\nK, M and G multiply by 1024, 1024^2, 1024^3)", true},
        {"help", 'h', nullptr, "show this help, or a command's", true},
        {"version", 'V', nullptr, "show the version", true},
        {"size", 's', "BYTES", "crypt encrypt: the size of the output in bytes", false},
        {"hex", 'x', nullptr, "crypt decrypt: print the decrypted bytes in hexadecimal", false},
        {"cipher", 'c', "NAME", "cipher: the name of the cipher, for example aes-256-cbc", false},
        {"wait", 'w', "MS",
         "proc launch: wait up to MS milliseconds for the end\n(-1: without limit; 0, the default: not at all)", false},
        {"workdir", 'd', "DIR", "proc launch: the working folder of the program", false},
        {"output", 'o', "OUT", "xpath set, convert: write OUT instead", false},
        {"indent", 'i', nullptr, "xpath dump: indent the document written", false},
        {"from", 'f', "ENCODING", "convert: the encoding of FILE, instead of a guess", false},
    };
    return options;
}

const S_ToolOption* FindToolOption(const std::string& word, std::string& value, bool& hasValue)
{
    // value is written only for the "=" form, so a caller must look at hasValue before using it.
    hasValue = false;
    // Exactly two characters: "-x" is looked up, "-xh" is not. "--" goes on to the long names,
    // where its empty name matches no row.
    if (word.size() == 2 && word[0] == '-' && word[1] != '-')
    {
        for (const S_ToolOption& option : ToolOptions())
            if (option.m_cLetter == word[1])
                return &option;
        return nullptr;
    }
    if (word.compare(0, 2, "--") != 0)
        return nullptr;
    const std::size_t equals = word.find('=');
    // For "--size=32" equals is 6, so the name is the 4 characters "size" and the value "32".
    // "--size=" gives an empty value with hasValue true.
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    for (const S_ToolOption& option : ToolOptions())
        if (name == option.m_pName)
        {
            if (equals != std::string::npos)
            {
                hasValue = true;
                value = word.substr(equals + 1);
            }
            return &option;
        }
    return nullptr;
}

std::string OptionsHelp(bool everyCommand)
{
    const std::size_t column = 24;
    std::string help;
    for (const S_ToolOption& option : ToolOptions())
    {
        if (option.m_bEveryCommand != everyCommand)
            continue;
        std::string line = option.m_cLetter ? std::string("  -") + option.m_cLetter + ", " : std::string(6, ' ');
        line += std::string("--") + option.m_pName;
        if (option.m_pValueName)
            line += std::string(" ") + option.m_pValueName;
        // This pads a short head but would cut a long one, so names must fit in 24 columns: "  -f,
        // --from ENCODING" takes 21.
        line.resize(column, ' ');
        for (const char* c = option.m_pHelp; *c; ++c)
        {
            line += *c;
            if (*c == '\n')
                line += std::string(column, ' ');
        }
        help += line + "\n";
    }
    return help;
}

} // namespace velcore_tool
