// SPDX-License-Identifier: BSL-1.0
#include <velcore/Version.h>

// Reports the version compiled into the library, whatever header the caller has.
const char* GetVelcoreVersion()
{
    return VELCORE_VERSION_STRING;
}

int GetVelcoreVersionNumber()
{
    return VELCORE_VERSION;
}
