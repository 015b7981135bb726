// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_CheckManager.h>

#include <velcore/C_ExecutionEnvironment.h>

#include <VelCtxt/C_PermanentSessionContext.h>
#include <VelCtxt/C_SessionContext.h>
#include <VelMMIMngr/C_MMIManager.h>

// Puts permission questions about operations and tags to callbacks that the host installs at run
// time. One shared instance holds the three callbacks, and each question hands the execution
// environment to the matching one and returns its answer unchanged. Without a callback,
// IsOpAllowed and IsTagAllowed go through refuse, which shows a popup and answers 0, so callbacks
// should be set before the first question.
C_CheckManager& C_CheckManager::GetInstance()
{
    static C_CheckManager instance;
    return instance;
}

C_CheckManager::C_CheckManager()
    : m_pOpFilterCallback(nullptr), m_pIsOpAllowedCallback(nullptr), m_pIsTagAllowedCallback(nullptr)
{
}

C_CheckManager::C_CheckManager(const C_CheckManager& other) = default;

C_CheckManager& C_CheckManager::operator=(const C_CheckManager& other) = default;

C_CheckManager::~C_CheckManager() = default;

// Passing null takes the callback away again and brings back the behaviour for none.
void C_CheckManager::SetOpFilterCallback(T_OpFilterCallback callback)
{
    m_pOpFilterCallback = callback;
}

void C_CheckManager::SetIsOpAllowedCallback(T_IsOpAllowedCallback callback)
{
    m_pIsOpAllowedCallback = callback;
}

void C_CheckManager::SetIsTagAllowedCallback(T_IsTagAllowedCallback callback)
{
    m_pIsTagAllowedCallback = callback;
}

// With no callback the answer is false and no popup appears, unlike the two checks below.
bool C_CheckManager::OperationFilter(C_ExecutionEnvironment& env) const
{
    return m_pOpFilterCallback != nullptr && m_pOpFilterCallback(env);
}

int C_CheckManager::IsOpAllowed(C_ExecutionEnvironment& env, const std::string& operation) const
{
    if (m_pIsOpAllowedCallback != nullptr)
        return m_pIsOpAllowedCallback(env, operation);
    return refuse(env);
}

int C_CheckManager::IsTagAllowed(C_ExecutionEnvironment& env, const std::string& tag,
                                 const std::map<std::string, std::string>& attributes) const
{
    if (m_pIsTagAllowedCallback != nullptr)
        return m_pIsTagAllowedCallback(env, tag, attributes);
    return refuse(env);
}

// Both checks share this fallback, so a missing callback for either shows the same message in the
// session's own view.
int C_CheckManager::refuse(C_ExecutionEnvironment& env) const
{
    // The technician only acknowledges: the button is not looked at.
    C_MMIManager::GetInstance().DisplayMessagePopup(
        env.GetPermanentSessionContext().GetViewData(), std::string(), "@P131-ENGINE",
        static_cast<E_MMI_POPUP_BUTTONS>(0), env.GetSessionContext().GetSessionName(),
        static_cast<C_MMIManager::E_MMIWindowStyle>(3));
    return 0;
}
