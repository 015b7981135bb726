// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// Conversion of a text of unknown single-byte encoding to UTF-8.
/// \ingroup config
class VELCORE_API StringConvert
{
public:
    /// Holds nothing; the conversion is static.
    StringConvert() {}
    /// Copies nothing.
    StringConvert(const StringConvert&) {}
    /// Does nothing.
    StringConvert& operator=(const StringConvert&);

    /// Tries ASCII, Windows-1252, Windows-1250 and Windows-1251 in turn as the
    /// encoding of source, and stops at the first that converts every
    /// character; each try writes one line on the ".\src\StringConvert"
    /// debug stream. True when a try converted everything; o_sDestination
    /// holds that try's UTF-8 text, else the last try's with "?" for each
    /// character it could not convert. Never throws for encoding errors. A
    /// null source converts nothing: false, an empty destination, no line.
    static bool TryConvertToUTF8(const char* source, std::string& o_sDestination);
};
