// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

/// The session manager mediator: what the application knows of its sessions
/// (state, label, parent tree), kept in a register that the host fills.
/// State 2 means running. Safe to call from several threads at once: a wait
/// for running sessions polls it from a pool thread while the interpreter
/// thread asks too.
///
/// The host registers each session it opens from another, and sets its
/// state to running while it runs and to ended when it ends; going back in
/// the opening session waits for it meanwhile.
/// \ingroup platform
class VELPLATFORM_API C_SessionManagerMediator
{
public:
    /// The states of a session; only E_SESSION_RUNNING means anything to the
    /// library.
    enum E_SessionState : std::uint16_t
    {
        E_SESSION_UNKNOWN = 0, ///< not registered
        E_SESSION_CREATED = 1, ///< registered, not started yet
        E_SESSION_RUNNING = 2, ///< running: going back waits for it
        E_SESSION_ENDED = 3    ///< ended
    };

    /// The process's one register, empty at first.
    static C_SessionManagerMediator& GetInstance();

    /// The state of otherSession as seen from currentSession; 0 for a session
    /// that is not registered.
    virtual std::uint16_t GetSessionState(const std::string& currentSession, const std::string& otherSession);
    /// Fills label with the text under which otherSession is shown (empty when
    /// none); true when the session is registered.
    virtual bool GetSessionLabel(const std::string& currentSession, const std::string& otherSession,
                                 std::string& label);
    /// The tree from which sessionName was opened; -1 when not registered.
    virtual int GetParentTreeId(const std::string& sessionName);

    /// Register operations for the host. Registers the session name, or
    /// replaces what the register holds of it.
    void SetSession(const std::string& name, std::uint16_t state, const std::string& label, int parentTreeId);
    /// Replaces the state of session name, registering it when unknown.
    void SetSessionState(const std::string& name, std::uint16_t state);
    /// Replaces the label of session name, registering it when unknown.
    void SetSessionLabel(const std::string& name, const std::string& label);
    /// Replaces the parent tree of session name, registering it when unknown.
    void SetParentTreeId(const std::string& name, int parentTreeId);
    /// Forgets session name; false when it was not registered.
    bool RemoveSession(const std::string& name);
    /// Forgets every session.
    void Clear();

    C_SessionManagerMediator(const C_SessionManagerMediator&) = delete;
    C_SessionManagerMediator& operator=(const C_SessionManagerMediator&) = delete;

protected:
    /// An empty register; GetInstance() makes the one instance.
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
