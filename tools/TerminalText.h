// SPDX-License-Identifier: BSL-1.0
#pragma once
// The tool speaks its user's text. It takes its arguments in UTF-8 on every
// system (on Windows from the wide command line, which holds every
// character); its terminal is UTF-8 on Linux and in the ANSI code page on
// Windows. The library's narrow text (names, command lines, titles) is
// ANSI: these convert at the calls that take or give it.
#include <string>

namespace velcore_tool {

// A text of the command line (UTF-8) in the library's ANSI code page; a
// character that the code page cannot hold becomes '?'.
std::string ToLibrary(const std::string& terminal);

// A text of the library for the terminal.
std::string ToTerminal(const std::string& ansi);

// A UTF-8 text of the tool (a message naming an argument) for the
// terminal.
std::string Utf8ToTerminal(const std::string& utf8);

} // namespace velcore_tool
