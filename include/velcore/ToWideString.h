#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The wide form of text, one wide character a char, each widened by the
/// std::ctype<wchar_t> facet of the global locale at the time of the call.
/// No multi-byte decoding takes place. A byte that the locale cannot widen
/// (a byte of 0x80 and above in the "C" or a UTF-8 locale) gives the wide
/// character of the same value, as the "C" locale of Windows does, never an
/// invalid character.
VELCORE_API std::wstring ToWideString(const std::string& text);
