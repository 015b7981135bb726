// SPDX-License-Identifier: BSL-1.0
#pragma once
// Top-level windows, their text, visibility and the foreground, over X11.
//
// An HWND is the X window id. The display is the one $DISPLAY names, opened
// on first use (and again when $DISPLAY changes or the server went away);
// without a display, or in a build without X11, there are no windows.
//
// Top-level windows are the clients a window manager lists in
// _NET_CLIENT_LIST_STACKING or _NET_CLIENT_LIST; without a window manager,
// the root window's mapped children (override-redirect pop-ups left out).
// They are enumerated top-most first, as Windows enumerates its Z order
// (newest first when only _NET_CLIENT_LIST is kept).
//
// A window's process is its _NET_WM_PID, else the process the X-Resource
// extension names for the client that created it. Linux keeps no input state
// per thread, so a window's "thread" is the main thread of its process,
// whose id equals the process id.
//
// All functions may be called from any thread.
#include <win32/types.h>

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// Returning FALSE stops the enumeration.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// Calls lpEnumFunc for each top-level window (see above); FALSE when the
// callback stopped the walk. The list is taken before the first call, so the
// callback may call any window function.
VELPLATFORM_API BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// The id of the window's thread (see above) and, in *lpdwProcessId when not
// null, its process id; 0 for both when the window or its process is
// unknown.
VELPLATFORM_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
// The window's title (_NET_WM_NAME, else WM_NAME): at most nMaxCount - 1
// characters and a terminator; returns the characters copied, 0 for no
// text or no window. The A form gives it in the ANSI code page (a character
// beyond it as '?'), the W form in UTF-32.
VELPLATFORM_API int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
VELPLATFORM_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
// Mapped and viewable, or minimised by the window manager (Windows counts a
// minimised window as visible).
VELPLATFORM_API BOOL IsWindowVisible(HWND hWnd);
// The window manager's _NET_ACTIVE_WINDOW when one keeps it, else the
// top-level window holding the input focus; null when there is none.
VELPLATFORM_API HWND GetForegroundWindow();
// Asks a window manager that supports _NET_ACTIVE_WINDOW to activate the
// window; without one, raises it and gives it the input focus. FALSE for an
// unknown window, or, without a window manager, one that is not viewable.
VELPLATFORM_API BOOL SetForegroundWindow(HWND hWnd);
// Raises the window to the top of the stack.
VELPLATFORM_API BOOL BringWindowToTop(HWND hWnd);
// SW_HIDE withdraws the window, the minimising commands iconify it, every
// other command maps it. Returns whether it was visible before.
VELPLATFORM_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Gives the input focus to a viewable window (null: to no window). Returns
// the top-level window that had the focus, or null (also on failure).
VELPLATFORM_API HWND SetFocus(HWND hWnd);
// X11 keeps no input state per thread, so there is nothing to attach: TRUE
// for two different threads that exist, FALSE (ERROR_INVALID_PARAMETER)
// otherwise.
VELPLATFORM_API BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach);
