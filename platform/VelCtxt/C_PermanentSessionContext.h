// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_ECUId.h>
#include <VelCtxt/C_SessionData.h>
#include <VelCtxt/C_ViewData.h>

#include <mutex>
#include <string>

/// The part of a session that outlives its flowcharts: its view, its options,
/// and the ECU it currently talks to (kept for C_CommChannelSwitcher).
/// \ingroup platform
class VELPLATFORM_API C_PermanentSessionContext
{
public:
    /// A default view, no option set, no current ECU.
    C_PermanentSessionContext() = default;
    /// The session's view is named viewName.
    explicit C_PermanentSessionContext(const std::string& viewName) : m_oView(viewName) {}
    virtual ~C_PermanentSessionContext() = default;
    C_PermanentSessionContext(const C_PermanentSessionContext&) = delete;
    C_PermanentSessionContext& operator=(const C_PermanentSessionContext&) = delete;

    /// The view the session's pop-ups and banner records belong to.
    C_ViewData& GetViewData() { return m_oView; }
    /// The view the session's pop-ups and banner records belong to.
    const C_ViewData& GetViewData() const { return m_oView; }
    /// The session's quit options and quit flag.
    C_SessionData& GetSessionData() { return m_oSessionData; }
    /// The session's quit options and quit flag.
    const C_SessionData& GetSessionData() const { return m_oSessionData; }

private:
    friend class C_CommChannelSwitcher;
    C_ViewData m_oView;
    C_SessionData m_oSessionData;
    C_ECUId m_oCurrentEcu;
    std::string m_sCurrentEcuText;
};
