// SPDX-License-Identifier: BSL-1.0
// Opens one top-level window a title and keeps them until killed: the Win32
// twin of vel_windows_POSIX.cpp. The windows are created and shown in
// argument order, so the last one lies on top; none is activated.
//   vel_windows [--no-pid] [--wm-name-only] [--delay MS] TITLE...
//   --no-pid, --wm-name-only  X11 matters, accepted and ignored here
//   --delay MS                waits MS milliseconds before making the windows
// The titles are read from the wide command line, so that a starter that
// gives characters beyond the ANSI code page keeps them.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    long delay = 0;
    std::vector<std::wstring> titles;
    for (int i = 1; argv && i < argc; ++i)
    {
        const std::wstring arg = argv[i];
        if (arg == L"--no-pid" || arg == L"--wm-name-only")
            continue;
        if (arg == L"--delay" && i + 1 < argc)
            delay = std::wcstol(argv[++i], nullptr, 10);
        else
            titles.push_back(arg);
    }
    // Before any window exists, so that the process is not idle for input
    // until its windows show.
    if (delay > 0)
        Sleep(static_cast<DWORD>(delay));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"vel_windows";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    if (!RegisterClassW(&windowClass))
        return 1;

    std::vector<HWND> windows;
    int x = 10;
    for (const std::wstring& title : titles)
    {
        HWND window = CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, x, 10, 200, 100,
                                      nullptr, nullptr, windowClass.hInstance, nullptr);
        if (!window)
            return 2;
        x += 20;
        windows.push_back(window);
    }
    // Shown and raised in one call: a window that shows is on top already,
    // so a test that sees all of them visible sees them in their order.
    for (HWND window : windows)
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
