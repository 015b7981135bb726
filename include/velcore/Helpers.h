#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// printf-style formatting into strings.
class VELCORE_API Helpers
{
public:
    Helpers();
    Helpers(const Helpers&);
    Helpers& operator=(const Helpers&);
    virtual ~Helpers();

    /// The text formatted from fmt and the arguments after it; a result
    /// longer than 1023 characters is cut to its first 1023. A null fmt gives
    /// an empty text.
    static std::string format(const char* fmt, ...);
    /// The same for wide texts.
    static std::wstring Format(const std::wstring& fmt, ...);
};
