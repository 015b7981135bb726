// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_ECUId.h>

#include <string>

class C_PermanentSessionContext;
class C_GlobalContext;

/// Knows which ECU a session currently talks to. The current ECU is kept per
/// permanent session context.
/// \ingroup platform
class VELPLATFORM_API C_CommChannelSwitcher
{
public:
    /// The session's current ECU; the default id (empty name) while none
    /// was set.
    static const C_ECUId& GetCurrentECUId(C_PermanentSessionContext& permanentSession, C_GlobalContext& global);
    /// Makes ecuId the session's current ECU and keeps text with it.
    static void SetCurrentECUId(C_PermanentSessionContext& permanentSession, C_GlobalContext& global,
                                const C_ECUId& ecuId, const std::string& text);
    /// The text given with the last SetCurrentECUId.
    static std::string GetCurrentECUText(const C_PermanentSessionContext& permanentSession);

    C_CommChannelSwitcher() = delete;
};
