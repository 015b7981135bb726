// SPDX-License-Identifier: BSL-1.0
#if defined(VELPLATFORM_HAVE_X11)

#include <win32/x11connection_POSIX.h>

#include <X11/Xatom.h>
#if defined(VELPLATFORM_HAVE_XRES)
#include <X11/extensions/XRes.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

namespace velwin32 {
namespace x11 {

namespace {

const char* const g_aAtomNames[ATOM_COUNT] = {
    "_NET_CLIENT_LIST",  "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_PID",       "_NET_WM_NAME",              "UTF8_STRING",        "WM_STATE",
};

// The shared connection; everything but the error handler's check of
// m_pDisplay happens under the connection's lock.
struct Connection
{
    std::atomic<Display*> m_pDisplay{nullptr};
    std::string m_sName;
    bool m_bBroken = false;
    bool m_bHaveXRes = false;
    int m_iLastError = 0;
    Atom m_aAtoms[ATOM_COUNT] = {};
    XErrorHandler m_pPreviousHandler = nullptr;
    bool m_bHandlerInstalled = false;
};

Connection& TheConnection()
{
    static Connection* connection = new Connection();
    return *connection;
}

// Errors on our connection are recorded; those of other connections in the
// process go to the handler that was there before.
int OnXError(Display* display, XErrorEvent* event)
{
    Connection& connection = TheConnection();
    if (display == connection.m_pDisplay.load())
    {
        connection.m_iLastError = event->error_code;
        return 0;
    }
    return connection.m_pPreviousHandler ? connection.m_pPreviousHandler(display, event) : 0;
}

// Called instead of exit() when the server goes away: the connection is
// dropped and opened anew on the next call.
void OnIoErrorExit(Display*, void*)
{
    TheConnection().m_bBroken = true;
}

} // namespace

Display* OpenConnection()
{
    Connection& connection = TheConnection();
    const char* variable = std::getenv("DISPLAY");
    const std::string name = variable ? variable : "";
    Display* display = connection.m_pDisplay.load();
    if (display && (connection.m_bBroken || name != connection.m_sName))
    {
        connection.m_pDisplay.store(nullptr);
        XCloseDisplay(display);
        display = nullptr;
    }
    if (display || name.empty())
        return display;
    if (!connection.m_bHandlerInstalled)
    {
        connection.m_pPreviousHandler = XSetErrorHandler(OnXError);
        connection.m_bHandlerInstalled = true;
    }
    display = XOpenDisplay(name.c_str());
    if (!display)
        return nullptr;
    XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
    XInternAtoms(display, const_cast<char**>(g_aAtomNames), ATOM_COUNT, False, connection.m_aAtoms);
#if defined(VELPLATFORM_HAVE_XRES)
    int event = 0;
    int error = 0;
    connection.m_bHaveXRes = XResQueryExtension(display, &event, &error) != 0;
#endif
    connection.m_sName = name;
    connection.m_bBroken = false;
    connection.m_iLastError = 0;
    connection.m_pDisplay.store(display);
    return display;
}

Display* CurrentDisplay()
{
    return TheConnection().m_pDisplay.load();
}

bool ConnectionUsable()
{
    return CurrentDisplay() != nullptr && !TheConnection().m_bBroken;
}

bool HaveXRes()
{
    return TheConnection().m_bHaveXRes;
}

Atom AtomOf(E_Atom atom)
{
    return TheConnection().m_aAtoms[atom];
}

WindowId Root()
{
    return DefaultRootWindow(CurrentDisplay());
}

bool ReadProperty(WindowId window, Atom property, Atom type, S_Property& out)
{
    unsigned char* data = nullptr;
    unsigned long after = 0;
    out = S_Property();
    if (XGetWindowProperty(CurrentDisplay(), window, property, 0, 1L << 20, False, type, &out.m_type, &out.m_iFormat,
                           &out.m_ulItems, &after, &data) != Success)
        return false;
    if (data)
    {
        if (out.m_iFormat == 32)
        {
            // Xlib hands format-32 items over as longs, whatever their width.
            const long* items = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < out.m_ulItems; ++i)
                out.m_vLongs.push_back(static_cast<unsigned long>(items[i]));
        }
        else if (out.m_iFormat == 8)
            out.m_vBytes.assign(data, data + out.m_ulItems);
        XFree(data);
    }
    return true;
}

std::vector<unsigned long> LongsOf(WindowId window, E_Atom property, Atom type)
{
    S_Property value;
    if (!ReadProperty(window, AtomOf(property), type, value) || value.m_type != type)
        return {};
    return value.m_vLongs;
}

std::vector<unsigned long> WindowManagerFeatures()
{
    // The check window must exist and point to itself, so that the stale
    // properties of a window manager that ended do not count.
    const std::vector<unsigned long> check = LongsOf(Root(), NET_SUPPORTING_WM_CHECK, XA_WINDOW);
    if (check.empty() || check[0] == None)
        return {};
    const std::vector<unsigned long> self = LongsOf(check[0], NET_SUPPORTING_WM_CHECK, XA_WINDOW);
    if (self.empty() || self[0] != check[0])
        return {};
    return LongsOf(Root(), NET_SUPPORTED, XA_ATOM);
}

bool Supports(const std::vector<unsigned long>& features, E_Atom atom)
{
    return std::find(features.begin(), features.end(), AtomOf(atom)) != features.end();
}

void BeginRequests()
{
    TheConnection().m_iLastError = 0;
}

bool EndRequests()
{
    XSync(CurrentDisplay(), False);
    return TheConnection().m_iLastError == 0 && !TheConnection().m_bBroken;
}

} // namespace x11
} // namespace velwin32

#endif
