#pragma once
#include <VelPlatformExport.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// The session manager mediator: what the application knows of its sessions
// (state, label, parent tree), kept in a register that the host fills.
// State 2 means running. Safe to call from several threads at once: a wait
// for running sessions polls it from a pool thread while the interpreter
// thread asks too.
class VELPLATFORM_API C_SessionManagerMediator
{
public:
    enum E_SessionState : std::uint16_t
    {
        E_SESSION_UNKNOWN = 0,
        E_SESSION_CREATED = 1,
        E_SESSION_RUNNING = 2,
        E_SESSION_ENDED = 3
    };

    static C_SessionManagerMediator& GetInstance();

    // The state of otherSession as seen from currentSession; 0 for a session
    // that is not registered.
    virtual std::uint16_t GetSessionState(const std::string& currentSession, const std::string& otherSession);
    // Fills label with the text under which otherSession is shown (empty when
    // none); true when the session is registered.
    virtual bool GetSessionLabel(const std::string& currentSession, const std::string& otherSession,
                                 std::string& label);
    // The tree from which sessionName was opened; -1 when not registered.
    virtual int GetParentTreeId(const std::string& sessionName);

    // Register operations for the host.
    void SetSession(const std::string& name, std::uint16_t state, const std::string& label, int parentTreeId);
    void SetSessionState(const std::string& name, std::uint16_t state);
    void SetSessionLabel(const std::string& name, const std::string& label);
    void SetParentTreeId(const std::string& name, int parentTreeId);
    bool RemoveSession(const std::string& name);
    void Clear();

    C_SessionManagerMediator(const C_SessionManagerMediator&) = delete;
    C_SessionManagerMediator& operator=(const C_SessionManagerMediator&) = delete;

protected:
    C_SessionManagerMediator() = default;
    virtual ~C_SessionManagerMediator() = default;

private:
    struct S_Session
    {
        std::uint16_t m_uiState = E_SESSION_UNKNOWN;
        std::string m_sLabel;
        int m_iParentTreeId = -1;
    };

    mutable std::mutex m_mutex;
    std::map<std::string, S_Session> m_mSessions;
};
