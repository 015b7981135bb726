// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_CommChannelSwitcher.h>

#include <VelCtxt/C_PermanentSessionContext.h>

// Reads and writes the current ECU id and its text directly in the permanent session context, as a
// friend of that class; the global context is not used.
const C_ECUId& C_CommChannelSwitcher::GetCurrentECUId(C_PermanentSessionContext& permanentSession, C_GlobalContext&)
{
    // The reference points into the session context, so it must not outlive it.
    return permanentSession.m_oCurrentEcu;
}

void C_CommChannelSwitcher::SetCurrentECUId(C_PermanentSessionContext& permanentSession, C_GlobalContext&,
                                            const C_ECUId& ecuId, const std::string& text)
{
    permanentSession.m_oCurrentEcu = ecuId;
    permanentSession.m_sCurrentEcuText = text;
}

std::string C_CommChannelSwitcher::GetCurrentECUText(const C_PermanentSessionContext& permanentSession)
{
    return permanentSession.m_sCurrentEcuText;
}
