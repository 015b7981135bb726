// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <string>

/// The alert log of the platform: one line a call, to the Poco logger named
/// "C_Trace_Alert" at warning priority.
/// \ingroup platform
class VELPLATFORM_API C_Trace_Alert
{
public:
    /// Writes text as one alert line; never throws.
    static void log(const std::string& text);
};
