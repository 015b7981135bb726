// SPDX-License-Identifier: BSL-1.0
#include "DisplayCheck.h"

namespace velcore_tool {

bool CanOpenDisplay(std::string&)
{
    // The desktop of the session is always there.
    return true;
}

} // namespace velcore_tool
