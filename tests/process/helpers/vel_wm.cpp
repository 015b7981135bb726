// SPDX-License-Identifier: BSL-1.0
// A minimal EWMH window manager for the tests: it manages the root
// window's children without reparenting, keeps _NET_CLIENT_LIST,
// _NET_CLIENT_LIST_STACKING and _NET_ACTIVE_WINDOW, activates a window on a
// _NET_ACTIVE_WINDOW request and iconifies on WM_CHANGE_STATE. It prints
// "ready" on its standard output once it manages the screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// Takes the window manager role on the default root window and turns the X events that follow into
// updates of a few globals, which it mirrors into window properties that other clients can read.
// Requests to show, raise or activate a window change the lists through Map and ToTop, and Publish
// then writes both of them; Forget takes a window out again once it is gone. main must open the
// display and fill the root and the atoms before the helpers that send requests run, since they
// use these globals directly. The event loop has no exit of its own.
Display* g_display = nullptr;
Window g_root = 0;
Atom g_clientList, g_clientListStacking, g_activeWindow, g_supported, g_check, g_wmState, g_changeState, g_wmName,
    g_utf8;
std::vector<Window> g_clients;  // in mapping order
std::vector<Window> g_stacking; // bottom to top
// Managed windows that were unmapped here on an iconify request. They stay in both lists, and
// membership here is what tells their UnmapNotify from a client's own withdrawal.
std::set<Window> g_iconic;
Window g_active = None;

// Requests are asynchronous, so a client may destroy its window before a request that names it
// reaches the server. Xlib's default handler would end the process on such a BadWindow error.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool Managed(Window window)
{
    return std::find(g_clients.begin(), g_clients.end(), window) != g_clients.end();
}

// Xlib reads format 32 data as an array of long, even where a long has 64 bits, so the values are
// held as long. An empty list writes a property of zero elements and does not delete it.
void SetWindows(Window on, Atom property, const std::vector<Window>& windows)
{
    std::vector<long> values(windows.begin(), windows.end());
    XChangeProperty(g_display, on, property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void Publish()
{
    SetWindows(g_root, g_clientList, g_clients);
    SetWindows(g_root, g_clientListStacking, g_stacking);
}

// For None the property holds one element of value 0, not zero elements. This only records and
// announces the window; giving it the input focus is up to the caller.
void SetActive(Window window)
{
    g_active = window;
    SetWindows(g_root, g_activeWindow, {window});
}

// WM_STATE uses its own atom as its type and holds two values, the state and an icon window, which
// is None here.
void SetState(Window window, long state)
{
    const long value[2] = {state, None};
    XChangeProperty(g_display, window, g_wmState, g_wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
}

// Erasing first keeps a window in the list at most once and also serves one not yet listed:
// raising A in [A, B, C] gives [B, C, A]. Only the list changes, so the caller must publish it.
void ToTop(Window window)
{
    g_stacking.erase(std::remove(g_stacking.begin(), g_stacking.end(), window), g_stacking.end());
    g_stacking.push_back(window);
}

void Forget(Window window)
{
    g_clients.erase(std::remove(g_clients.begin(), g_clients.end(), window), g_clients.end());
    g_stacking.erase(std::remove(g_stacking.begin(), g_stacking.end(), window), g_stacking.end());
    g_iconic.erase(window);
    // Done before the lists are published, so that the active window is never one that the lists
    // have already dropped.
    if (g_active == window)
        SetActive(None);
    Publish();
}

// Serves both a first mapping and the return from the iconic state. A window already managed keeps
// its place in g_clients, which stays in order of first mapping, and only moves in the stacking
// list.
void Map(Window window)
{
    if (!Managed(window))
    {
        g_clients.push_back(window);
        // Without this selection no FocusIn of the window would reach the event loop.
        XSelectInput(g_display, window, FocusChangeMask);
    }
    ToTop(window);
    // From here on an unmapping of this window counts as its withdrawal again.
    g_iconic.erase(window);
    XMapWindow(g_display, window);
    SetState(window, NormalState);
    Publish();
}

} // namespace

int main()
{
    g_display = XOpenDisplay(nullptr);
    if (!g_display)
        return 1;
    g_root = DefaultRootWindow(g_display);
    g_clientList = XInternAtom(g_display, "_NET_CLIENT_LIST", False);
    g_clientListStacking = XInternAtom(g_display, "_NET_CLIENT_LIST_STACKING", False);
    g_activeWindow = XInternAtom(g_display, "_NET_ACTIVE_WINDOW", False);
    g_supported = XInternAtom(g_display, "_NET_SUPPORTED", False);
    g_check = XInternAtom(g_display, "_NET_SUPPORTING_WM_CHECK", False);
    g_wmState = XInternAtom(g_display, "WM_STATE", False);
    g_changeState = XInternAtom(g_display, "WM_CHANGE_STATE", False);
    g_wmName = XInternAtom(g_display, "_NET_WM_NAME", False);
    g_utf8 = XInternAtom(g_display, "UTF8_STRING", False);

    // Only one client at a time may select SubstructureRedirectMask on a window. The sync makes a
    // refusal arrive while Xlib's default error handler is still in place, so with another window
    // manager running the process ends here and never prints "ready".
    XSelectInput(g_display, g_root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(g_display, False);
    XSetErrorHandler(IgnoreErrors);

    // EWMH clients recognise a running manager by a window that names itself in this property and
    // is named by the root in the same one. It is never mapped, so it never enters the client
    // lists.
    const Window check = XCreateSimpleWindow(g_display, g_root, -10, -10, 1, 1, 0, 0, 0);
    SetWindows(check, g_check, {check});
    XChangeProperty(g_display, check, g_wmName, g_utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("vel_wm"), 6);
    SetWindows(g_root, g_check, {check});
    const long supported[] = {static_cast<long>(g_clientList), static_cast<long>(g_clientListStacking),
                              static_cast<long>(g_activeWindow), static_cast<long>(g_check)};
    XChangeProperty(g_display, g_root, g_supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 4);
    SetActive(None);
    Publish();
    // The server has handled all the properties before the line is printed, so a test that waits
    // for it finds them set. The flush matters because standard output to a pipe is buffered.
    XSync(g_display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;)
    {
        XEvent event;
        XNextEvent(g_display, &event);
        switch (event.type)
        {
        case MapRequest:
            Map(event.xmaprequest.window);
            break;
        case ConfigureRequest:
        {
            // The redirection kept the server from acting on the request, so it is passed on as it
            // came; value_mask tells which of the copied fields count.
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            XConfigureWindow(g_display, request.window, static_cast<unsigned>(request.value_mask), &changes);
            // The mask is tested as well because the event reports Above as its detail even when
            // the client gave no stacking mode.
            if ((request.value_mask & CWStackMode) && request.detail == Above && Managed(request.window))
            {
                ToTop(request.window);
                Publish();
            }
            break;
        }
        case UnmapNotify:
            // An unmapping requested by the iconify branch below comes back as this event too; the
            // g_iconic test keeps such a window managed.
            if (event.xunmap.event == g_root && g_iconic.count(event.xunmap.window) == 0 &&
                Managed(event.xunmap.window))
                Forget(event.xunmap.window);
            break;
        case DestroyNotify:
            // A mapped window is unmapped before it is destroyed and so is mostly forgotten by
            // now; this catches one destroyed while iconic.
            if (Managed(event.xdestroywindow.window))
                Forget(event.xdestroywindow.window);
            break;
        case FocusIn:
            // NotifyPointer means that the window merely holds the pointer while the focus is
            // elsewhere, so it does not become active.
            if (Managed(event.xfocus.window) && event.xfocus.detail != NotifyPointer)
                SetActive(event.xfocus.window);
            break;
        case ClientMessage:
        {
            const Window window = event.xclient.window;
            if (!Managed(window))
                break;
            if (event.xclient.message_type == g_activeWindow)
            {
                // The window must be mapped first, since setting the input focus to a window that
                // is not viewable fails.
                if (g_iconic.count(window))
                    Map(window);
                XRaiseWindow(g_display, window);
                ToTop(window);
                XSetInputFocus(g_display, window, RevertToPointerRoot, CurrentTime);
                SetActive(window);
                Publish();
            }
            else if (event.xclient.message_type == g_changeState && event.xclient.data.l[0] == IconicState)
            {
                // Recorded before the UnmapNotify that the next request causes can be read. The
                // window keeps its place in both lists.
                g_iconic.insert(window);
                XUnmapWindow(g_display, window);
                SetState(window, IconicState);
            }
            break;
        }
        default:
            break;
        }
    }
}
