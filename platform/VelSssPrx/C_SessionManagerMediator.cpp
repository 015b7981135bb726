// SPDX-License-Identifier: BSL-1.0
#include <VelSssPrx/C_SessionManagerMediator.h>

// Keeps a map from session name to state, label and parent tree, shared by the whole process. The
// setters fill it and the getters read it, each under the same mutex, so a single call is atomic
// but a sequence of calls is not. Lookups use find and add nothing, whereas the single-field
// setters create a missing entry.
C_SessionManagerMediator& C_SessionManagerMediator::GetInstance()
{
    static C_SessionManagerMediator instance;
    return instance;
}

std::uint16_t C_SessionManagerMediator::GetSessionState(const std::string&, const std::string& otherSession)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mSessions.find(otherSession);
    // The first parameter is ignored, so the answer is the same whichever session asks.
    return it == m_mSessions.end() ? std::uint16_t(E_SESSION_UNKNOWN) : it->second.m_uiState;
}

bool C_SessionManagerMediator::GetSessionLabel(const std::string&, const std::string& otherSession,
                                               std::string& label)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mSessions.find(otherSession);
    if (it == m_mSessions.end())
    {
        // Clearing keeps a caller's earlier text from passing for this session's label.
        label.clear();
        return false;
    }
    label = it->second.m_sLabel;
    return true;
}

int C_SessionManagerMediator::GetParentTreeId(const std::string& sessionName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mSessions.find(sessionName);
    return it == m_mSessions.end() ? -1 : it->second.m_iParentTreeId;
}

void C_SessionManagerMediator::SetSession(const std::string& name, std::uint16_t state, const std::string& label,
                                          int parentTreeId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The whole entry is overwritten, so no earlier field survives.
    m_mSessions[name] = S_Session{state, label, parentTreeId};
}

void C_SessionManagerMediator::SetSessionState(const std::string& name, std::uint16_t state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Indexing creates a missing entry with defaults: setting state 2 on an unknown name leaves an
    // empty label and parent tree -1.
    m_mSessions[name].m_uiState = state;
}

void C_SessionManagerMediator::SetSessionLabel(const std::string& name, const std::string& label)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mSessions[name].m_sLabel = label;
}

void C_SessionManagerMediator::SetParentTreeId(const std::string& name, int parentTreeId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mSessions[name].m_iParentTreeId = parentTreeId;
}

bool C_SessionManagerMediator::RemoveSession(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Erasing by name returns 0 or 1, which tells whether the session was registered.
    return m_mSessions.erase(name) != 0;
}

void C_SessionManagerMediator::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mSessions.clear();
}
