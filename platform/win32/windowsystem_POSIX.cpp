#include <win32/windowsystem_POSIX.h>

#include <algorithm>

namespace velwin32 {
namespace x11 {

namespace {

std::mutex& ConnectionMutex()
{
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

} // namespace

bool ProcessShowsWindow(DWORD pid, bool& haveDisplay)
{
    Session session;
    haveDisplay = session.Ok();
    if (!haveDisplay || pid == 0)
        return false;
    const std::vector<WindowId> windows = session.TopLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](WindowId window) {
        return session.ProcessOf(window) == pid && session.IsVisible(window);
    });
}

} // namespace x11
} // namespace velwin32

#if defined(VELPLATFORM_HAVE_X11)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if defined(VELPLATFORM_HAVE_XRES)
#include <X11/extensions/XRes.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace velwin32 {
namespace x11 {

namespace {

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

const char* const g_aAtomNames[ATOM_COUNT] = {
    "_NET_CLIENT_LIST",  "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_PID",       "_NET_WM_NAME",              "UTF8_STRING",        "WM_STATE",
};

// The shared connection; everything but the error handler's check of
// m_pDisplay happens under ConnectionMutex().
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

Display* Open(Connection& connection)
{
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

Atom AtomOf(E_Atom atom)
{
    return TheConnection().m_aAtoms[atom];
}

// A property's raw value. False when the window does not exist (or another
// error occurred); true with type None when the property is missing.
struct S_Property
{
    Atom m_type = None;
    int m_iFormat = 0;
    unsigned long m_ulItems = 0;
    std::vector<unsigned char> m_vBytes;
    std::vector<unsigned long> m_vLongs; // format 32 items
};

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

WindowId Root()
{
    return DefaultRootWindow(CurrentDisplay());
}

// The features of a running EWMH window manager; empty when none runs (its
// check window must exist and point to itself, so stale properties of a
// window manager that ended do not count).
std::vector<unsigned long> WindowManagerFeatures()
{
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

// Runs requests that have no reply, then waits for the server to process
// them; true when none failed.
template <class Requests>
bool Checked(Requests requests)
{
    Connection& connection = TheConnection();
    connection.m_iLastError = 0;
    requests(CurrentDisplay());
    XSync(CurrentDisplay(), False);
    return connection.m_iLastError == 0 && !connection.m_bBroken;
}

std::string Latin1ToUtf8(const std::vector<unsigned char>& bytes)
{
    std::string text;
    for (unsigned char c : bytes)
    {
        if (c < 0x80)
            text += static_cast<char>(c);
        else
        {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

} // namespace

Session::Session() : m_lock(ConnectionMutex())
{
    Open(TheConnection());
}

Session::~Session() = default;

bool Session::Ok() const
{
    return CurrentDisplay() != nullptr && !TheConnection().m_bBroken;
}

std::vector<WindowId> Session::TopLevelWindows()
{
    std::vector<WindowId> windows;
    if (!Ok())
        return windows;
    if (!WindowManagerFeatures().empty())
    {
        for (E_Atom list : {NET_CLIENT_LIST_STACKING, NET_CLIENT_LIST})
        {
            S_Property value;
            if (ReadProperty(Root(), AtomOf(list), XA_WINDOW, value) && value.m_type == XA_WINDOW)
            {
                // Both lists run bottom to top (or oldest first).
                windows.assign(value.m_vLongs.rbegin(), value.m_vLongs.rend());
                return windows;
            }
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(CurrentDisplay(), Root(), &root, &parent, &children, &count))
        return windows;
    // XQueryTree lists the children bottom to top.
    for (unsigned int i = count; i-- > 0;)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(CurrentDisplay(), children[i], &attributes) && attributes.map_state != IsUnmapped &&
            !attributes.override_redirect)
            windows.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return windows;
}

bool Session::Exists(WindowId window)
{
    XWindowAttributes attributes;
    return Ok() && window != None && XGetWindowAttributes(CurrentDisplay(), window, &attributes) != 0;
}

bool Session::IsVisible(WindowId window)
{
    XWindowAttributes attributes;
    if (!Ok() || window == None || !XGetWindowAttributes(CurrentDisplay(), window, &attributes))
        return false;
    if (attributes.map_state == IsViewable)
        return true;
    // ICCCM WM_STATE: 3 is IconicState.
    S_Property state;
    return ReadProperty(window, AtomOf(WM_STATE), AtomOf(WM_STATE), state) && !state.m_vLongs.empty() &&
           state.m_vLongs[0] == IconicState;
}

DWORD Session::ProcessOf(WindowId window)
{
    if (!Ok() || window == None)
        return 0;
    S_Property pid;
    if (!ReadProperty(window, AtomOf(NET_WM_PID), XA_CARDINAL, pid))
        return 0; // no such window
    if (pid.m_type == XA_CARDINAL && !pid.m_vLongs.empty() && pid.m_vLongs[0] != 0)
        return static_cast<DWORD>(pid.m_vLongs[0]);
#if defined(VELPLATFORM_HAVE_XRES)
    if (TheConnection().m_bHaveXRes)
    {
        XResClientIdSpec spec;
        spec.client = window;
        spec.mask = XRES_CLIENT_ID_PID_MASK;
        long count = 0;
        XResClientIdValue* values = nullptr;
        DWORD found = 0;
        if (XResQueryClientIds(CurrentDisplay(), 1, &spec, &count, &values) == Success)
        {
            for (long i = 0; i < count && found == 0; ++i)
                if (values[i].spec.mask & XRES_CLIENT_ID_PID_MASK)
                {
                    const pid_t client = XResGetClientPid(&values[i]);
                    found = client > 0 ? static_cast<DWORD>(client) : 0;
                }
            XResClientIdsDestroy(count, values);
        }
        return found;
    }
#endif
    return 0;
}

bool Session::Text(WindowId window, std::string& utf8)
{
    utf8.clear();
    if (!Ok() || window == None)
        return false;
    S_Property name;
    if (!ReadProperty(window, AtomOf(NET_WM_NAME), AtomOf(UTF8_STRING), name))
        return false;
    if (name.m_type == AtomOf(UTF8_STRING))
    {
        utf8.assign(name.m_vBytes.begin(), name.m_vBytes.end());
        return true;
    }
    if (!ReadProperty(window, XA_WM_NAME, AnyPropertyType, name) || name.m_type == None || name.m_iFormat != 8)
        return true;
    if (name.m_type == XA_STRING)
        utf8 = Latin1ToUtf8(name.m_vBytes);
    else if (name.m_type == AtomOf(UTF8_STRING))
        utf8.assign(name.m_vBytes.begin(), name.m_vBytes.end());
    else
    {
        // COMPOUND_TEXT and the like: Xlib converts.
        XTextProperty property;
        property.value = name.m_vBytes.data();
        property.encoding = name.m_type;
        property.format = 8;
        property.nitems = name.m_vBytes.size();
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(CurrentDisplay(), &property, &list, &count) >= Success && list)
        {
            for (int i = 0; i < count; ++i)
                utf8 += list[i];
            XFreeStringList(list);
        }
    }
    return true;
}

WindowId Session::Foreground()
{
    if (!Ok())
        return None;
    if (Supports(WindowManagerFeatures(), NET_ACTIVE_WINDOW))
    {
        const std::vector<unsigned long> active = LongsOf(Root(), NET_ACTIVE_WINDOW, XA_WINDOW);
        return active.empty() ? None : active[0];
    }
    return FocusWindow();
}

WindowId Session::FocusWindow()
{
    if (!Ok())
        return None;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(CurrentDisplay(), &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == Root())
        return None;
    // Climb to the child of the root that holds the focus window.
    for (;;)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(CurrentDisplay(), focus, &root, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return focus;
        focus = parent;
    }
}

bool Session::Activate(WindowId window)
{
    if (!Exists(window))
        return false;
    if (Supports(WindowManagerFeatures(), NET_ACTIVE_WINDOW))
    {
        return Checked([&](Display* display) {
            XEvent event;
            std::memset(&event, 0, sizeof event);
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = AtomOf(NET_ACTIVE_WINDOW);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2; // source: a tool acting for the user
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        });
    }
    if (!Raise(window))
        return false;
    return Focus(window);
}

bool Session::Raise(WindowId window)
{
    return Exists(window) && Checked([&](Display* display) { XRaiseWindow(display, window); });
}

bool Session::Show(WindowId window, int command)
{
    if (!Exists(window))
        return false;
    return Checked([&](Display* display) {
        switch (command)
        {
        case 0: // SW_HIDE
            XWithdrawWindow(display, window, DefaultScreen(display));
            break;
        case 2:  // SW_SHOWMINIMIZED
        case 6:  // SW_MINIMIZE
        case 7:  // SW_SHOWMINNOACTIVE
        case 11: // SW_FORCEMINIMIZE
            XIconifyWindow(display, window, DefaultScreen(display));
            break;
        default:
            XMapWindow(display, window);
            break;
        }
    });
}

bool Session::Focus(WindowId window)
{
    if (!Ok())
        return false;
    if (window == None)
        return Checked([](Display* display) { XSetInputFocus(display, None, RevertToNone, CurrentTime); });
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(CurrentDisplay(), window, &attributes) || attributes.map_state != IsViewable)
        return false;
    return Checked([&](Display* display) { XSetInputFocus(display, window, RevertToParent, CurrentTime); });
}

} // namespace x11
} // namespace velwin32

#else // no X11 in this build: there are no windows

namespace velwin32 {
namespace x11 {

Session::Session() : m_lock(ConnectionMutex()) {}
Session::~Session() = default;
bool Session::Ok() const { return false; }
std::vector<WindowId> Session::TopLevelWindows() { return {}; }
bool Session::Exists(WindowId) { return false; }
bool Session::IsVisible(WindowId) { return false; }
DWORD Session::ProcessOf(WindowId) { return 0; }
bool Session::Text(WindowId, std::string& utf8) { utf8.clear(); return false; }
WindowId Session::Foreground() { return 0; }
WindowId Session::FocusWindow() { return 0; }
bool Session::Activate(WindowId) { return false; }
bool Session::Raise(WindowId) { return false; }
bool Session::Show(WindowId, int) { return false; }
bool Session::Focus(WindowId) { return false; }

} // namespace x11
} // namespace velwin32

#endif
