#include "TerminalText.h"

namespace velcore_tool {

// The command line (main's argv) and the console are in the ANSI code page
// already.
std::string ToLibrary(const std::string& terminal)
{
    return terminal;
}

std::string ToTerminal(const std::string& ansi)
{
    return ansi;
}

} // namespace velcore_tool
