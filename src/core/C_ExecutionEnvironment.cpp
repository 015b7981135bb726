// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_ExecutionEnvironment.h>

#include <velcore/C_MMIHandler.h>
#include <velcore/C_NavigationHistory.h>

#include <VelCtxt/C_CellContext.h>
#include <VelCtxt/C_CommChannelSwitcher.h>
#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_PermanentSessionContext.h>
#include <VelCtxt/C_SessionContext.h>

// Bundles the contexts, navigation history and jump handler of a running session, so that code can
// be given one object instead of six. The getters hand these objects out, the on... methods pass
// the needed ones to a C_MMIHandler, and the ECU methods go through C_CommChannelSwitcher. The
// back-navigation tests at the end decide from the tree type, the cell and the count of visible
// history items. The environment holds references and owns none of the objects, so all of them
// must outlive it.
C_ExecutionEnvironment::C_ExecutionEnvironment(C_GlobalContext& globalContext, C_SessionContext& sessionContext,
                                               C_PermanentSessionContext& permanentSessionContext,
                                               C_CellContext& cellContext, C_NavigationHistory& navigationHistory,
                                               C_JumpToHandler& jumpToHandler)
    : m_rGlobalContext(globalContext),
      m_rSessionContext(sessionContext),
      m_rPermanentSessionContext(permanentSessionContext),
      m_rCellContext(cellContext),
      m_rNavigationHistory(navigationHistory),
      m_rJumpToHandler(jumpToHandler)
{
}

// A copy refers to the same contexts and history as the original, so a change made through one is
// seen through the other.
C_ExecutionEnvironment::C_ExecutionEnvironment(const C_ExecutionEnvironment& other) = default;

C_ExecutionEnvironment::~C_ExecutionEnvironment() = default;

// Each getter comes as a pair: a const environment gives read-only access, a non-const one lets
// the caller change the shared object.
const C_GlobalContext& C_ExecutionEnvironment::GetGlobalContext() const
{
    return m_rGlobalContext;
}

C_GlobalContext& C_ExecutionEnvironment::GetGlobalContext()
{
    return m_rGlobalContext;
}

const C_SessionContext& C_ExecutionEnvironment::GetSessionContext() const
{
    return m_rSessionContext;
}

C_SessionContext& C_ExecutionEnvironment::GetSessionContext()
{
    return m_rSessionContext;
}

const C_PermanentSessionContext& C_ExecutionEnvironment::GetPermanentSessionContext() const
{
    return m_rPermanentSessionContext;
}

C_PermanentSessionContext& C_ExecutionEnvironment::GetPermanentSessionContext()
{
    return m_rPermanentSessionContext;
}

const C_CellContext& C_ExecutionEnvironment::GetCellContext() const
{
    return m_rCellContext;
}

C_CellContext& C_ExecutionEnvironment::GetCellContext()
{
    return m_rCellContext;
}

const C_NavigationHistory& C_ExecutionEnvironment::GetNavigationHistory() const
{
    return m_rNavigationHistory;
}

C_NavigationHistory& C_ExecutionEnvironment::GetNavigationHistory()
{
    return m_rNavigationHistory;
}

const C_JumpToHandler& C_ExecutionEnvironment::GetJumpToHundler() const
{
    return m_rJumpToHandler;
}

C_JumpToHandler& C_ExecutionEnvironment::GetJumpToHundler()
{
    return m_rJumpToHandler;
}

// Each decision goes through a fresh local handler, so that nothing carries
// over between requests; the handler goes on every path, exceptions included.
bool C_ExecutionEnvironment::onQuit_confirm()
{
    C_MMIHandler handler;
    // Session data and view data both come out of the permanent session context at the moment of
    // the call, so the handler works with what that context gives now. The answer is only
    // returned: the process is started by a separate call of onQuit_startProcess.
    return handler.onQuit_confirm(m_rSessionContext, m_rPermanentSessionContext.GetSessionData(),
                                  m_rPermanentSessionContext.GetViewData());
}

bool C_ExecutionEnvironment::onBack_try()
{
    C_MMIHandler handler;
    return handler.onBack_try(m_rSessionContext, m_rNavigationHistory, m_rPermanentSessionContext.GetViewData());
}

bool C_ExecutionEnvironment::onEscape_try()
{
    C_MMIHandler handler;
    return handler.onEscape_try(m_rSessionContext, m_rNavigationHistory, m_rPermanentSessionContext.GetViewData());
}

bool C_ExecutionEnvironment::onHistory_try(int index)
{
    C_MMIHandler handler;
    // The index is handed on as it came, with no range check against the history here.
    return handler.onHistory_try(index, m_rSessionContext, m_rNavigationHistory,
                                 m_rPermanentSessionContext.GetViewData());
}

bool C_ExecutionEnvironment::onBackJump_try(int& index, bool flag)
{
    C_MMIHandler handler;
    // index is the caller's own variable, passed straight on, so a handler that writes to it
    // changes the caller's value. Unlike in onHistory_try, it follows the contexts in the argument
    // list.
    return handler.onBackJump_try(m_rSessionContext, m_rNavigationHistory, m_rPermanentSessionContext.GetViewData(),
                                  index, flag);
}

void C_ExecutionEnvironment::onQuit_startProcess()
{
    C_MMIHandler handler;
    // This step gives no result and works on the global context and the session data alone,
    // without the view.
    handler.onQuit_startProcess(m_rGlobalContext, m_rPermanentSessionContext.GetSessionData());
}

const C_ECUId& C_ExecutionEnvironment::GetCurrentECUId() const
{
    // Reading and setting the current ECU both go through the switcher with the same two contexts,
    // and nothing is cached here. Keep the pair on the same contexts, or a read may not show what
    // was set.
    return C_CommChannelSwitcher::GetCurrentECUId(m_rPermanentSessionContext, m_rGlobalContext);
}

void C_ExecutionEnvironment::SetCurrentECUId(const C_ECUId& ecuId, const std::string& text)
{
    C_CommChannelSwitcher::SetCurrentECUId(m_rPermanentSessionContext, m_rGlobalContext, ecuId, text);
}

// Tells whether the history holds a visible item to go back to, apart from the one now shown.
bool C_ExecutionEnvironment::hasAValidPreviousNode()
{
    const unsigned int visible = m_rNavigationHistory.GetVisibleItemCount();
    // In the other tree types the current position is not counted among the visible items, so a
    // single one is enough.
    if (m_rSessionContext.GetCurrentTreeType() != 0)
        return visible >= 1;
    // In a tree of type 0 the current node is itself one of the visible items.
    return m_rCellContext.IsNode() ? visible >= 2 : visible >= 1;
}

bool C_ExecutionEnvironment::BackNavigationToPreviousNodeEnabled()
{
    // A critical tree blocks going back whatever the history holds, so this is asked before any
    // items are counted.
    if (m_rSessionContext.IsCurrentTreeCritical())
        return false;
    return hasAValidPreviousNode();
}
