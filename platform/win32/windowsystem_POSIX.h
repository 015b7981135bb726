// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal to the POSIX Windows layer: the one X11 connection that every
// window function shares, behind a lock. X types stay out of this header.
#include <win32/types.h>

#include <mutex>
#include <string>
#include <vector>

namespace velwin32 {
namespace x11 {

typedef unsigned long WindowId;

// Holds the connection's lock for its lifetime, so calls from several
// threads never interleave. The connection is opened for $DISPLAY on first
// use, and again when $DISPLAY changed or the server went away. X errors
// (a window that vanished, a focus request on an unmapped window) are
// caught and reported as failures; they never end the process.
class Session
{
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False without a display; every query then answers nothing.
    bool Ok() const;

    // Top-level windows, top-most first (see window.h).
    std::vector<WindowId> TopLevelWindows();
    // False when the window does not exist.
    bool Exists(WindowId window);
    // Viewable, or iconic for the window manager.
    bool IsVisible(WindowId window);
    // _NET_WM_PID, else the X-Resource extension's answer; 0 when unknown.
    DWORD ProcessOf(WindowId window);
    // _NET_WM_NAME, else WM_NAME, as UTF-8; false when the window does not
    // exist.
    bool Text(WindowId window, std::string& utf8);
    // _NET_ACTIVE_WINDOW when a window manager keeps it, else FocusWindow().
    WindowId Foreground();
    // The top-level window that holds the input focus, or 0.
    WindowId FocusWindow();
    // The window manager's activation, or raise and focus without one.
    bool Activate(WindowId window);
    bool Raise(WindowId window);
    // Withdraws (SW_HIDE), iconifies (the minimising commands) or maps.
    bool Show(WindowId window, int command);
    // Gives the input focus to a viewable window, or to none for 0.
    bool Focus(WindowId window);

private:
    std::unique_lock<std::mutex> m_lock;
};

// Whether pid shows a visible top-level window; haveDisplay tells whether
// a display could be reached at all.
bool ProcessShowsWindow(DWORD pid, bool& haveDisplay);

} // namespace x11
} // namespace velwin32
