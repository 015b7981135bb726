// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// @file
/// Widening of narrow text, for the XML trace classes and the wide Windows
/// functions.

/// The wide form of text, one wide character a char, each widened by the
/// std::ctype<wchar_t> facet of the global locale at the time of the call.
/// No multi-byte decoding takes place. A byte that the locale cannot widen
/// (a byte of 0x80 and above in the "C" or a UTF-8 locale) gives its
/// Windows-1252 character (0x80 gives U+20AC), never an invalid character;
/// the five bytes that Windows-1252 leaves undefined keep their value.
/// \ingroup config
VELCORE_API std::wstring ToWideString(const std::string& text);
