// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// printf-style formatting into strings.
/// \ingroup config
class VELCORE_API Helpers
{
public:
    /// Holds nothing; the formatting is static.
    Helpers();
    /// Copies nothing.
    Helpers(const Helpers&);
    /// Copies nothing.
    Helpers& operator=(const Helpers&);
    virtual ~Helpers();

    /// The text formatted from fmt and the arguments after it; a result
    /// longer than 1023 characters is cut to its first 1023. A null fmt gives
    /// an empty text.
    static std::string format(const char* fmt, ...);
    /// The same for wide texts.
    static std::wstring Format(const std::wstring& fmt, ...);
};
