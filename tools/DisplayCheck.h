// SPDX-License-Identifier: BSL-1.0
#pragma once
// Whether the windowing system can be reached (DisplayCheck_POSIX.cpp,
// DisplayCheck_WIN32.cpp): without it a window list would be empty, which
// must not pass for "no windows".
#include <string>

namespace velcore_tool {

// False, with the reason for the user, when no window can be listed.
bool CanOpenDisplay(std::string& reason);

} // namespace velcore_tool
