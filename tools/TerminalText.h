#pragma once
// The tool speaks its user's text: UTF-8 on a Linux terminal, the ANSI code
// page on Windows, where the command line and the console already use it.
// The library's narrow text (names, command lines, titles) is ANSI: these
// convert at the calls that take or give it.
#include <string>

namespace velcore_tool {

// A text of the command line in the library's ANSI code page; a character
// that the code page cannot hold becomes '?'.
std::string ToLibrary(const std::string& terminal);

// A text of the library for the terminal.
std::string ToTerminal(const std::string& ansi);

// A wide text of the system (a snapshot name) for the terminal.
std::string WideToTerminal(const std::wstring& wide);

} // namespace velcore_tool
