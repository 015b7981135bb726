#pragma once
#include <VelCtxt/C_ECUId.h>

#include <string>

class C_PermanentSessionContext;
class C_GlobalContext;

// Knows which ECU a session currently talks to. The current ECU is kept per
// permanent session context.
class VELPLATFORM_API C_CommChannelSwitcher
{
public:
    static const C_ECUId& GetCurrentECUId(C_PermanentSessionContext& permanentSession, C_GlobalContext& global);
    static void SetCurrentECUId(C_PermanentSessionContext& permanentSession, C_GlobalContext& global,
                                const C_ECUId& ecuId, const std::string& text);
    // The text given with the last SetCurrentECUId.
    static std::string GetCurrentECUText(const C_PermanentSessionContext& permanentSession);

    C_CommChannelSwitcher() = delete;
};
