#include <win32/error.h>
#include <win32/window.h>
#include <win32/windowsystem_POSIX.h>

#include <Poco/UnicodeConverter.h>

#include <algorithm>
#include <string>
#include <unistd.h>

using velwin32::x11::Session;
using velwin32::x11::WindowId;

namespace {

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

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    lpString[0] = '\0';
    std::string text;
    {
        Session session;
        if (!session.Text(IdOf(hWnd), text))
            return InvalidWindow(0);
    }
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(nMaxCount - 1));
    // Never cut a UTF-8 sequence: back off over its continuation bytes.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    text.copy(lpString, length);
    lpString[length] = '\0';
    return static_cast<int>(length);
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    lpString[0] = L'\0';
    std::string text;
    {
        Session session;
        if (!session.Text(IdOf(hWnd), text))
            return InvalidWindow(0);
    }
    std::wstring wide;
    Poco::UnicodeConverter::convert(text, wide);
    const std::size_t length = std::min(wide.size(), static_cast<std::size_t>(nMaxCount - 1));
    wide.copy(lpString, length);
    lpString[length] = L'\0';
    return static_cast<int>(length);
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
    const bool wasVisible = session.IsVisible(IdOf(hWnd));
    if (!session.Show(IdOf(hWnd), nCmdShow))
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return wasVisible ? TRUE : FALSE;
}

HWND SetFocus(HWND hWnd)
{
    Session session;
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
