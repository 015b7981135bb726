// SPDX-License-Identifier: BSL-1.0
#include <win32/windowsystem_POSIX.h>

#include <algorithm>

namespace velwin32 {
namespace x11 {

namespace {

// Answers window queries and carries out window commands over one shared X11 connection.
// Constructing a Session takes the process-wide mutex and then opens or reopens the connection, so
// every method runs under the lock. Queries prefer what a live window manager publishes and fall
// back to the plain window tree and input focus; commands go through Checked, which reports
// whether they succeeded. A build without X11 has the same methods with empty answers, so callers
// need no conditional code.
std::mutex& ConnectionMutex()
{
    // Allocated and never deleted, so the mutex still exists for calls made while static objects
    // are being destroyed at exit.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

} // namespace

// One Session covers the list and all the tests, so the lock is held throughout. haveDisplay is
// set before the early return, which lets the caller tell "no window" from "no display", even for
// pid 0.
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

#include <win32/x11connection_POSIX.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#if defined(VELPLATFORM_HAVE_XRES)
#include <X11/extensions/XRes.h>
#endif

#include <cstring>

namespace velwin32 {
namespace x11 {

namespace {

// Latin-1 bytes equal the code points up to U+00FF, so two UTF-8 bytes are enough. For 0xE9 the
// top two bits give 0xC3 and the low six give 0xA9.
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


// m_lock is initialised before the body runs, so the connection is opened under the lock. A failed
// open is not reported here; Ok() tells.
Session::Session() : m_lock(ConnectionMutex())
{
    OpenConnection();
}

// Releases the lock through m_lock; the connection stays open for the next Session.
Session::~Session() = default;

bool Session::Ok() const
{
    return ConnectionUsable();
}

std::vector<WindowId> Session::TopLevelWindows()
{
    std::vector<WindowId> windows;
    if (!Ok())
        return windows;
    // An empty feature list means no running window manager, so client lists left behind by one
    // that ended are ignored.
    if (!WindowManagerFeatures().empty())
    {
        for (E_Atom list : {NET_CLIENT_LIST_STACKING, NET_CLIENT_LIST})
        {
            S_Property value;
            // A missing property also reads successfully, with another type, so the type decides
            // whether the list is there.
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
        // A child may vanish after the tree was read; its attributes then fail and it is skipped.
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
    // A mapped window under an unmapped ancestor is not viewable and goes on to the WM_STATE test.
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
    // An absent property arrives here with no items and falls through to the next source.
    if (pid.m_type == XA_CARDINAL && !pid.m_vLongs.empty() && pid.m_vLongs[0] != 0)
        return static_cast<DWORD>(pid.m_vLongs[0]);
#if defined(VELPLATFORM_HAVE_XRES)
    if (HaveXRes())
    {
        XResClientIdSpec spec;
        // Any resource id a client owns identifies that client, so the window's own id serves.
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
    // A UTF-8 title is final even when empty; WM_NAME is not tried then.
    if (name.m_type == AtomOf(UTF8_STRING))
    {
        utf8.assign(name.m_vBytes.begin(), name.m_vBytes.end());
        return true;
    }
    // The first read succeeded, so the window was there, and a missing title counts as empty text,
    // not as failure. Any type is accepted because older titles come in several encodings, and the
    // type then picks the decoder.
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
        // Positive results count characters that could not be converted, so partly converted text
        // is kept; errors are negative.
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
    // Where the window manager keeps this property its answer is final: an empty one means no
    // foreground window, and the input focus is not consulted.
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
    // None and PointerRoot are special values, not windows, and the root is not a top-level
    // window, so none of them can start the climb.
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
        // With the focus in a text field inside window A, the first pass moves from the field to
        // A, and the second finds the root as A's parent and returns A.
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
        // The message goes to the root window, where the window manager listens. Success means the
        // request was sent without an X error, not that the window has come forward.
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
    // Focus refuses a window that is not viewable, so the result can be false although the window
    // was already raised.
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
            // Unlike a plain unmap, this also notifies the window manager, which matters for an
            // iconified window that is already unmapped.
            XWithdrawWindow(display, window, DefaultScreen(display));
            break;
        case 2:  // SW_SHOWMINIMIZED
        case 6:  // SW_MINIMIZE
        case 7:  // SW_SHOWMINNOACTIVE
        case 11: // SW_FORCEMINIMIZE
            XIconifyWindow(display, window, DefaultScreen(display));
            break;
        // Values outside the list, unknown ones included, map the window.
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
    // Handled first, because None has no attributes to look up.
    if (window == None)
        return Checked([](Display* display) { XSetInputFocus(display, None, RevertToNone, CurrentTime); });
    XWindowAttributes attributes;
    // X rejects a focus request for a window that is not viewable. The window can still be
    // unmapped after this test, so the request itself is checked too.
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
// Clears the text as the X11 version does, so no old content is left in the caller's string.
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
