// SPDX-License-Identifier: BSL-1.0
// velcore windows list: the top-level windows of the display.
#include "Commands.h"
#include "DisplayCheck.h"
#include "OneLineText.h"
#include "TerminalText.h"

#include <win32/win32.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace velcore_tool {
namespace {

// Prints one line for each top-level window that the enumeration reports. EnumWindows calls
// CollectWindow, which appends each handle to the vector whose address travels in the LPARAM, and
// returns TRUE to keep the enumeration going. Run queries and prints the windows once the list is
// complete, after it has checked the form's name and the display.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

class WindowsCommand : public ToolCommand
{
public:
    const char* Name() const override { return "windows"; }
    const char* Summary() const override { return "list the top-level windows"; }
    std::vector<S_Form> Forms() const override { return {{"list", 0, {}}}; }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore windows list   one line a top-level window: handle, process id,\n"
               "                         visible or hidden, title\n"
               "In a title, a backslash is written \\\\, a line feed \\n, a carriage return \\r, a tab\n"
               "\\t and any other control character \\xHH (or \\u00HH), so a window is one line.\n"
               "Exit status 1 when the display cannot be opened.\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues&) override
    {
        const std::string& verb = Arg(args, 0, "list");
        if (verb != "list")
            throw ToolError("unknown windows form '" + verb + "'", true);
        std::string reason;
        // Checked before the enumeration, so that a display that cannot be opened gives its reason
        // and status 1.
        if (!CanOpenDisplay(reason))
            throw ToolError(reason);
        std::vector<HWND> windows;
        EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows)
        {
            // The window may have closed since it was listed; the zero and the empty title are
            // what is printed if the queries then write nothing.
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            // Holds 255 bytes and the terminating null; a longer title is cut.
            char title[256] = {0};
            GetWindowTextA(window, title, static_cast<int>(sizeof title));
            char handle[32];
            // Pads to at least eight digits, so 0x1a2b prints as 0x00001a2b.
            std::snprintf(handle, sizeof handle, "0x%08llx",
                          static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
            std::cout << handle << " " << pid << " " << (IsWindowVisible(window) ? "visible" : "hidden") << " "
                      << OneLineText(ToTerminal(title)) << "\n";
        }
        // An empty list is a success too and prints nothing.
        return 0;
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeWindowsCommand()
{
    return std::make_unique<WindowsCommand>();
}

} // namespace velcore_tool
