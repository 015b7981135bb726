#pragma once
#include <VelPlatformExport.h>

// Options and dynamic state of a session.
class VELPLATFORM_API C_SessionData
{
public:
    C_SessionData() = default;
    virtual ~C_SessionData() = default;

    bool hasToConfirmOnQuit() const { return m_bConfirmOnQuit; }
    bool hasToLockQuitOnRunningApp() const { return m_bLockQuitOnRunningApp; }
    bool hasGlobalQuit() const { return m_bGlobalQuit; }
    void setDynData_QuitFlag(bool quit) { m_bQuitFlag = quit; }
    bool getDynData_QuitFlag() const { return m_bQuitFlag; }

    void setConfirmOnQuit(bool value) { m_bConfirmOnQuit = value; }
    void setLockQuitOnRunningApp(bool value) { m_bLockQuitOnRunningApp = value; }
    void setGlobalQuit(bool value) { m_bGlobalQuit = value; }

private:
    bool m_bConfirmOnQuit = false;
    bool m_bLockQuitOnRunningApp = false;
    bool m_bGlobalQuit = false;
    bool m_bQuitFlag = false;
};
