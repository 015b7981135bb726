// SPDX-License-Identifier: BSL-1.0
#include <win32/codepage.h>
#include <win32/error.h>
#include <win32/window.h>
#include <win32/windowsystem_POSIX.h>

#include <algorithm>
#include <string>
#include <unistd.h>

using velwin32::x11::Session;
using velwin32::x11::WindowId;

namespace {

// Puts the Windows window calls on top of Session, translating between HWNDs and X window ids and
// turning failures into a last error and a neutral result. A Session holds the connection's lock
// until it goes out of scope. The lock is not recursive, so a Session must be gone before caller
// code runs or another window function is called on the same thread. AttachThreadInput needs no
// connection and looks at /proc instead.
WindowId IdOf(HWND window)
{
    return static_cast<WindowId>(reinterpret_cast<UINT_PTR>(window));
}

HWND HandleOf(WindowId window)
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(window));
}

template <class Result>
Result InvalidWindow(Result result)
{
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return result;
}

bool ThreadExists(DWORD id)
{
    // Every thread, not only a process's main one, has an entry /proc/<tid>.
    return id != 0 && access(("/proc/" + std::to_string(id)).c_str(), F_OK) == 0;
}

} // namespace

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The inner scope releases the lock before the first callback. A callback that asks for a
    // window's text would otherwise lock a mutex its own thread already holds. Windows in the
    // copied list may be gone by the time their turn comes.
    std::vector<WindowId> windows;
    {
        Session session;
        windows = session.TopLevelWindows();
    }
    for (WindowId window : windows)
        if (!lpEnumFunc(HandleOf(window), lParam))
            return FALSE;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    Session session;
    const DWORD pid = session.ProcessOf(IdOf(hWnd));
    if (lpdwProcessId)
        *lpdwProcessId = pid;
    return pid == 0 ? InvalidWindow<DWORD>(0) : pid;
}

namespace {

// Copies at most nMaxCount - 1 characters of text and a terminator; the
// number copied, or 0 (last error ERROR_INVALID_WINDOW_HANDLE) for no window.
template <class Char, class Convert>
int CopyWindowText(HWND hWnd, Char* lpString, int nMaxCount, Convert convert)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    // Written before the lookup, so the caller has a valid empty string even when the window is
    // unknown.
    lpString[0] = Char(0);
    std::string utf8;
    {
        Session session;
        if (!session.Text(IdOf(hWnd), utf8))
            return InvalidWindow(0);
    }
    const std::basic_string<Char> text = convert(utf8);
    // One place is kept for the terminator: with nMaxCount 5, "Editor" is cut to "Edit". The check
    // above rules out 0, so the subtraction cannot go negative before the cast.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(nMaxCount - 1));
    text.copy(lpString, length);
    lpString[length] = Char(0);
    return static_cast<int>(length);
}

} // namespace

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    return CopyWindowText(hWnd, lpString, nMaxCount, velwin32::Utf8ToWindows1252);
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    return CopyWindowText(hWnd, lpString, nMaxCount, velwin32::Utf8ToWide);
}

BOOL IsWindowVisible(HWND hWnd)
{
    Session session;
    return session.IsVisible(IdOf(hWnd)) ? TRUE : FALSE;
}

HWND GetForegroundWindow()
{
    Session session;
    return HandleOf(session.Foreground());
}

BOOL SetForegroundWindow(HWND hWnd)
{
    Session session;
    return session.Activate(IdOf(hWnd)) ? TRUE : InvalidWindow(FALSE);
}

BOOL BringWindowToTop(HWND hWnd)
{
    Session session;
    return session.Raise(IdOf(hWnd)) ? TRUE : InvalidWindow(FALSE);
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    Session session;
    // Must be read before Show changes it. The return value is this earlier state, so a failure
    // shows only in the last error.
    const bool wasVisible = session.IsVisible(IdOf(hWnd));
    if (!session.Show(IdOf(hWnd), nCmdShow))
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return wasVisible ? TRUE : FALSE;
}

HWND SetFocus(HWND hWnd)
{
    Session session;
    // Read before the focus moves, since afterwards the old holder can no longer be asked for.
    const WindowId previous = session.FocusWindow();
    if (!session.Focus(IdOf(hWnd)))
        return InvalidWindow<HWND>(nullptr);
    return HandleOf(previous);
}

BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL)
{
    if (idAttach == idAttachTo || !ThreadExists(idAttach) || !ThreadExists(idAttachTo))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
