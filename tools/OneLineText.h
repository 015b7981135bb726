// SPDX-License-Identifier: BSL-1.0
#pragma once
// A text of the system (a window title, a process name) as part of one line
// of the tool's output.
#include <string>

namespace velcore_tool {

// A backslash doubled, a line feed, carriage return or tab as \n, \r, \t,
// any other control character (C0, DEL, and C1 in UTF-8) as \xHH or
// \u00HH; the rest as it is.
std::string OneLineText(const std::string& text);

} // namespace velcore_tool
