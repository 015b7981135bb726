// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal to the POSIX Windows layer, for the sources built with X11: the
// shared connection, its atoms, property reads and error capture. Every
// function here must be called with the connection's lock held (see
// windowsystem_POSIX.h).
#if defined(VELPLATFORM_HAVE_X11)

#include <win32/windowsystem_POSIX.h>

#include <X11/Xlib.h>

#include <vector>

namespace velwin32 {
namespace x11 {

enum E_Atom
{
    NET_CLIENT_LIST,
    NET_CLIENT_LIST_STACKING,
    NET_ACTIVE_WINDOW,
    NET_SUPPORTED,
    NET_SUPPORTING_WM_CHECK,
    NET_WM_PID,
    NET_WM_NAME,
    UTF8_STRING,
    WM_STATE,
    ATOM_COUNT
};

// Opens the connection for $DISPLAY, or again when $DISPLAY changed or the
// server went away; null without a display.
Display* OpenConnection();
// The open connection, or null.
Display* CurrentDisplay();
// Open and not broken.
bool ConnectionUsable();
// Whether the server has the X-Resource extension.
bool HaveXRes();
Atom AtomOf(E_Atom atom);
WindowId Root();

// A property's value. ReadProperty is false when the window does not
// exist (or another error occurred), true with m_type None when the
// property is missing.
struct S_Property
{
    Atom m_type = None;
    int m_iFormat = 0;
    unsigned long m_ulItems = 0;
    std::vector<unsigned char> m_vBytes; // format 8
    std::vector<unsigned long> m_vLongs; // format 32
};
bool ReadProperty(WindowId window, Atom property, Atom type, S_Property& out);
// The format-32 items of a property of that type; empty otherwise.
std::vector<unsigned long> LongsOf(WindowId window, E_Atom property, Atom type);

// The features (_NET_SUPPORTED) of a running EWMH window manager; empty
// when none runs.
std::vector<unsigned long> WindowManagerFeatures();
bool Supports(const std::vector<unsigned long>& features, E_Atom atom);

// Runs requests that have no reply and waits until the server processed
// them; true when none failed.
void BeginRequests();
bool EndRequests();
template <class Requests>
bool Checked(Requests requests)
{
    BeginRequests();
    requests(CurrentDisplay());
    return EndRequests();
}

} // namespace x11
} // namespace velwin32

#endif
