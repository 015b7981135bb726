// SPDX-License-Identifier: BSL-1.0
#pragma once
// Text across the Windows-on-Linux seam: the one ANSI code page of this
// layer, Windows-1252, and its conversions. Built on every system; the
// library's "ANSI" operations use it too.
//
// The rule of the POSIX half of win32.h, the same under every locale:
// - narrow text of an A function (and of the C runtime functions here) is
//   Windows-1252, the code page the host uses. At the operating-system
//   boundary it becomes UTF-8, the encoding of Linux file names, /proc, the
//   environment and X11 titles, and back: command lines, working folders,
//   program and library names, snapshot names, window titles, error texts;
// - a character that Windows-1252 cannot hold becomes '?', as on Windows;
// - wide text of a W function is UTF-32 (wchar_t) and becomes UTF-8 at the
//   boundary, and back;
// - bytes that are not UTF-8 (a file name, a title) read as U+FFFD, so '?'
//   in narrow text.
// Nothing depends on setlocale or LANG.
#include <VelPlatformExport.h>

#include <string>

namespace velwin32 {

// The character of a Windows-1252 byte. The five bytes that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their value, as
// Windows converts them.
VELPLATFORM_API wchar_t Windows1252Character(char byte);

// text (UTF-8) in Windows-1252; a character that has no place there, or a
// byte that is no UTF-8, becomes '?'.
VELPLATFORM_API std::string Utf8ToWindows1252(const std::string& text);

// text (Windows-1252) in UTF-8. Every byte has a character (see
// Windows1252Character).
VELPLATFORM_API std::string Windows1252ToUtf8(const std::string& text);

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
VELPLATFORM_API bool IsUtf8(const std::string& text);

// The code points of wide text (UTF-32, or UTF-16 where wchar_t has 16
// bits); an unpaired surrogate is kept as it is, a value outside Unicode.
VELPLATFORM_API std::u32string CodePoints(const std::wstring& text);

// UTF-8 and wchar_t text (UTF-32, or UTF-16 where wchar_t has 16 bits).
// A byte that is no UTF-8, or a wide value that is no character (an
// unpaired surrogate, a value beyond U+10FFFF), becomes U+FFFD.
VELPLATFORM_API std::wstring Utf8ToWide(const std::string& text);
VELPLATFORM_API std::string WideToUtf8(const std::wstring& text);

// wchar_t text in Windows-1252; a character that has no place there
// becomes '?'.
VELPLATFORM_API std::string WideToWindows1252(const std::wstring& text);

} // namespace velwin32
