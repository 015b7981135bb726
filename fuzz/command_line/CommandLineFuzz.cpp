// SPDX-License-Identifier: BSL-1.0
// Splits arbitrary command lines by the Windows rules, as CreateProcessA does
// before it starts a program. Checks: the program name holds no quote; the
// arguments, quoted back by the rules (the way a careful caller quotes) and
// split again, come out the same; so does the whole command line rebuilt
// from its program and arguments.
//
// Input: the command line, up to its first NUL.
#include <win32/childprocess_POSIX.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using velwin32::detail::SplitArguments;
using velwin32::detail::SplitCommandLine;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// argument quoted so that the argument rules give it back: in quotes, with
// 2n+1 backslashes before a quote and 2n before the closing quote.
std::string Quote(const std::string& argument)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        if (c == '"')
            quoted.append(2 * backslashes + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

std::string Join(const std::vector<std::string>& arguments, std::size_t from)
{
    std::string line;
    for (std::size_t i = from; i < arguments.size(); ++i)
        line += (i == from ? "" : " ") + Quote(arguments[i]);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* const line = input.c_str();

    const std::vector<std::string> words = SplitCommandLine(line);
    if (!words.empty())
    {
        Check(words[0].find('"') == std::string::npos);
        const std::vector<std::string> arguments(words.begin() + 1, words.end());
        Check(SplitArguments(Join(words, 1).c_str()) == arguments);
        // The program name goes back in quotes, which it cannot hold.
        const std::string rebuilt = "\"" + words[0] + "\"" + (words.size() > 1 ? " " + Join(words, 1) : "");
        Check(SplitCommandLine(rebuilt.c_str()) == words);
    }

    const std::vector<std::string> arguments = SplitArguments(line);
    for (const std::string& argument : arguments)
        Check(argument.find('\0') == std::string::npos);
    Check(SplitArguments(Join(arguments, 0).c_str()) == arguments);
    return 0;
}
