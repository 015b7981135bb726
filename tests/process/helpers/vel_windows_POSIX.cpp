// SPDX-License-Identifier: BSL-1.0
// Opens one top-level window a title on $DISPLAY and keeps them until
// killed (the X11 twin of vel_windows_WIN32.cpp).
// The windows are created and mapped in argument order, so the last one
// lies on top.
//   vel_windows [--no-pid] [--wm-name-only] [--delay MS] TITLE...
//   --no-pid        sets no _NET_WM_PID (the process is then known only
//                   through the X-Resource extension)
//   --wm-name-only  sets the title as WM_NAME in Latin-1, no _NET_WM_NAME
//   --delay MS      waits MS milliseconds before showing the windows
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// UTF-8 to Latin-1; a character beyond Latin-1 becomes '?'.
std::string ToLatin1(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80)
            out += static_cast<char>(c);
        else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size())
        {
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            out += code < 0x100 ? static_cast<char>(code) : '?';
        }
        else if ((c & 0xC0) != 0x80)
            out += '?';
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    bool setPid = true;
    bool netName = true;
    long delay = 0;
    std::vector<std::string> titles;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--no-pid")
            setPid = false;
        else if (arg == "--wm-name-only")
            netName = false;
        else if (arg == "--delay" && i + 1 < argc)
            delay = std::atol(argv[++i]);
        else
            titles.push_back(arg);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "vel_windows: no display\n");
        return 1;
    }
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    char host[256] = {};
    gethostname(host, sizeof host - 1);

    std::vector<Window> windows;
    int x = 10;
    for (const std::string& title : titles)
    {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, 10, 200, 100, 1,
                                                  BlackPixel(display, 0), WhitePixel(display, 0));
        x += 20;
        const std::string latin1 = ToLatin1(title);
        XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
        if (netName)
            XChangeProperty(display, window, netWmName, utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        if (setPid)
        {
            const long pid = static_cast<long>(getpid());
            XChangeProperty(display, window, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
        windows.push_back(window);
    }
    XFlush(display);
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    for (Window window : windows)
        XMapWindow(display, window);
    XFlush(display);
    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
    }
}
