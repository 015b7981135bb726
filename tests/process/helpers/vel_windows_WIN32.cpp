// Opens one top-level window a title and keeps them until killed: the Win32
// twin of vel_windows_POSIX.cpp. The windows are created and shown in
// argument order, so the last one lies on top; none is activated.
//   vel_windows [--no-pid] [--wm-name-only] [--delay MS] TITLE...
//   --no-pid, --wm-name-only  X11 matters, accepted and ignored here
//   --delay MS                waits MS milliseconds before making the windows
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    long delay = 0;
    std::vector<std::string> titles;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--no-pid" || arg == "--wm-name-only")
            continue;
        if (arg == "--delay" && i + 1 < argc)
            delay = std::atol(argv[++i]);
        else
            titles.push_back(arg);
    }
    // Before any window exists, so that the process is not idle for input
    // until its windows show.
    if (delay > 0)
        Sleep(static_cast<DWORD>(delay));
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "vel_windows";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    if (!RegisterClassA(&windowClass))
        return 1;

    std::vector<HWND> windows;
    int x = 10;
    for (const std::string& title : titles)
    {
        HWND window = CreateWindowExA(0, windowClass.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, x, 10, 200, 100,
                                      nullptr, nullptr, windowClass.hInstance, nullptr);
        if (!window)
            return 2;
        x += 20;
        windows.push_back(window);
    }
    for (HWND window : windows)
    {
        ShowWindow(window, SW_SHOWNOACTIVATE);
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
