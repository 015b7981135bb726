#pragma once
// Conversion between the UTF-8 of configuration documents and the
// Windows-1252 code page of the "ANSI" operations.
#include <string>

namespace velcore {

// text (UTF-8) in Windows-1252; a character that has no place there, or a
// byte that is no UTF-8, becomes '?'.
std::string Utf8ToWindows1252(const std::string& text);

// text (Windows-1252) in UTF-8; a byte that Windows-1252 leaves undefined
// becomes '?'.
std::string Windows1252ToUtf8(const std::string& text);

} // namespace velcore
