// SPDX-License-Identifier: BSL-1.0
#include "document/RetrievalLog.h"

#include <DebugStream/DebugStream.h>
#include <VelTraceMngr/C_Trace_Alert.h>

namespace velcore {

// Sends one text to the alert log and one to the debug stream, written even if the alert log
// throws.
void LogRetrievalFailure(const char* alertText, const char* debugText) noexcept
{
    try
    {
        C_Trace_Alert::log(alertText);
    }
    catch (...)
    {
    }
    DebugStream::acqFlux(nullptr) << debugText;
}

} // namespace velcore
