// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

/// Options and dynamic state of a session.
/// \ingroup platform
class VELPLATFORM_API C_SessionData
{
public:
    /// No option set, not quitting.
    C_SessionData() = default;
    virtual ~C_SessionData() = default;

    /// Whether quitting the session asks the technician to confirm.
    bool hasToConfirmOnQuit() const { return m_bConfirmOnQuit; }
    /// Whether quitting is refused while a launched application runs.
    bool hasToLockQuitOnRunningApp() const { return m_bLockQuitOnRunningApp; }
    /// Whether quitting the session ends the whole application.
    bool hasGlobalQuit() const { return m_bGlobalQuit; }
    /// Marks the session as quitting, or not.
    void setDynData_QuitFlag(bool quit) { m_bQuitFlag = quit; }
    /// Whether the session is quitting.
    bool getDynData_QuitFlag() const { return m_bQuitFlag; }

    /// Sets the confirm-on-quit option.
    void setConfirmOnQuit(bool value) { m_bConfirmOnQuit = value; }
    /// Sets the option that refuses a quit while a launched application runs.
    void setLockQuitOnRunningApp(bool value) { m_bLockQuitOnRunningApp = value; }
    /// Sets the option that makes the session's quit end the application.
    void setGlobalQuit(bool value) { m_bGlobalQuit = value; }

private:
    bool m_bConfirmOnQuit = false;
    bool m_bLockQuitOnRunningApp = false;
    bool m_bGlobalQuit = false;
    bool m_bQuitFlag = false;
};
