// SPDX-License-Identifier: BSL-1.0
#include "DisplayCheck.h"

#include <cstdlib>

#if defined(VELCORE_TOOL_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace velcore_tool {

// Refuses early when DISPLAY is unset or empty, then proves the server reachable by opening a
// connection and closing it at once; a build without X11 refuses even with DISPLAY set.
bool CanOpenDisplay(std::string& reason)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
    {
        reason = "no display: DISPLAY is not set";
        return false;
    }
#if defined(VELCORE_TOOL_HAVE_X11)
    Display* display = XOpenDisplay(name);
    if (!display)
    {
        reason = std::string("cannot open display ") + name;
        return false;
    }
    XCloseDisplay(display);
    return true;
#else
    reason = "this build has no X11 support: no window can be listed";
    return false;
#endif
}

} // namespace velcore_tool
