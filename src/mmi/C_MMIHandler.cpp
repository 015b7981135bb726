// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_MMIHandler.h>

#include <velcore/C_ApplicationWatcher.h>
#include <velcore/C_NavigationHistory.h>
#include <velcore/C_NewThreadHistoryItem.h>

#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_SessionContext.h>
#include <VelCtxt/C_SessionData.h>
#include <VelSssPrx/C_SessionManagerMediator.h>

#include <Poco/Thread.h>

#include <iterator>
#include <map>

// The events depend on no other static object, so they are ready whatever
// the order in which the runtime builds the statics of the other files, and
// they are built when the library loads, before any code of the host runs.
Poco::BasicEvent<C_MMIHandlerMessageArg, Poco::FastMutex> C_MMIHandler::s_MessageToMMI;
// notify runs the delegates before it returns, so displayPopupList can read the choice from the
// argument straight after; s_MessageToMMI brings back the pressed button in the same way.
Poco::BasicEvent<C_MMIHandlerPopupListArg, Poco::FastMutex> C_MMIHandler::s_PopupListToMMI;
// Raised by the wait worker on its own thread, possibly while the interpreter is still inside
// s_MessageToMMI for the wait pop-up, so delegates must cope with both at once.
Poco::BasicEvent<C_MMIHandlerReleaseMessageArg, Poco::FastMutex> C_MMIHandler::s_ReleaseWaitToMMI;

namespace {

const char* const k_sCriticalTitle = "@P31-ENGINE";
const char* const k_sCriticalMessage = "@P102-ENGINE";
const char* const k_sQuitTitle = "@P31-ENGINE";
const char* const k_sQuitMessage = "@P32-ENGINE";
const char* const k_sAppRunningTitle = "@P10-PORTAL";
const char* const k_sAppRunningMessage = "@P144-PORTAL";
const char* const k_sBackJumpTitle = "@P88-ENGINE";
const char* const k_sWaitTitle = "@P31-ENGINE";

// Display-layer markup: the backslashes are plain characters.
const char* const k_sWaitHeader = "@P72-ENGINE@\\n";
const char* const k_sWaitListHeader = "@P75-ENGINE@\\n";
const char* const k_sWaitNoListHeader = "@P74-ENGINE@\\n";
const char* const k_sWaitFooter = "@P73-ENGINE";
const char* const k_sLineBreak = "@\\n";
const char* const k_sListBullet = "@T-@\\+";

const long k_lPollingPeriodMs = 200;
// Time given to the watcher at its fast pace to notice applications that
// have ended.
const long k_lWatcherSettleMs = 200;

} // namespace

// The worker runs waitRunningSessionsImpl on this very object, so the handler must outlive each
// run; doActiveWaitOfRunningSessions waits for the worker before it returns.
C_MMIHandler::C_MMIHandler()
    : m_oWaitWorker(this, &C_MMIHandler::waitRunningSessionsImpl), m_bKeepWaiting(true)
{
}

// The worker is bound afresh to the new handler, since a copied one would run on the other
// handler. The decision mutex is not shared either: each handler guards its own flag.
C_MMIHandler::C_MMIHandler(const C_MMIHandler& other)
    : m_oWaitWorker(this, &C_MMIHandler::waitRunningSessionsImpl),
      m_bKeepWaiting(other.m_bKeepWaiting.load()),
      m_sSessionName(other.m_sSessionName),
      m_oView(other.m_oView)
{
}

C_MMIHandler& C_MMIHandler::operator=(const C_MMIHandler& other)
{
    // The wait worker stays bound to this handler.
    if (this != &other)
    {
        m_bKeepWaiting = other.m_bKeepWaiting.load();
        m_sSessionName = other.m_sSessionName;
        m_oView = other.m_oView;
    }
    return *this;
}

C_MMIHandler::~C_MMIHandler() = default;

// True lets the quit go ahead. The tests run in order and the first refusal ends them: running
// applications, the confirmation, then the critical tree. With an uninitialised watcher the first
// test is skipped.
bool C_MMIHandler::onQuit_confirm(C_SessionContext& sessionContext, C_SessionData& sessionData, C_ViewData& view)
{
    if (sessionData.hasToLockQuitOnRunningApp())
    {
        C_ApplicationWatcher& watcher = C_ApplicationWatcher::GetInstance();
        if (watcher.IsInitialized())
        {
            watcher.WatchApplications(true);
            Poco::Thread::sleep(k_lWatcherSettleMs);
            const bool running = watcher.IsRunningApplication(std::string());
            // The fast pace ends before the message is shown, as the pop-up can stay open for
            // long.
            watcher.WatchApplications(false);
            if (running)
            {
                displayMessage(view, k_sAppRunningTitle, k_sAppRunningMessage,
                               C_MMIHandlerMessageArg::E_POPUP_BUTTONS_OK, sessionContext.GetSessionName());
                return false;
            }
        }
    }
    // Only the cancel button refuses; another answer goes on to the critical tree test.
    if (sessionData.hasToConfirmOnQuit() &&
        displayMessage(view, k_sQuitTitle, k_sQuitMessage, C_MMIHandlerMessageArg::E_POPUP_BUTTONS_YES_NO,
                       sessionContext.GetSessionName()) == C_MMIHandlerMessageArg::E_POPUP_BUTTON_CANCEL)
        return false;
    return refuseOnCriticalTree(sessionContext, view);
}

// Marks the session as quitting in every case; the flag of the whole application is set only when
// the session data asks for a global quit.
void C_MMIHandler::onQuit_startProcess(C_GlobalContext& globalContext, C_SessionData& sessionData)
{
    sessionData.setDynData_QuitFlag(true);
    if (sessionData.hasGlobalQuit())
        globalContext.SetAppQuitFlag();
}

// Same pattern as onEscape_try and onHistory_try, which differ in the sessions they list: gather,
// wait for those still running, then test the tree. A cancelled wait refuses at once, without the
// critical message.
bool C_MMIHandler::onBack_try(C_SessionContext& sessionContext, C_NavigationHistory& history, C_ViewData& view)
{
    std::vector<std::string> sessions;
    listNewThreadItemsBeforeLastVisible(history, sessions);
    if (!waitForOpenedSessions(sessionContext.GetSessionName(), sessions, view))
        return false;
    return refuseOnCriticalTree(sessionContext, view);
}

bool C_MMIHandler::onEscape_try(C_SessionContext& sessionContext, C_NavigationHistory& history, C_ViewData& view)
{
    std::vector<std::string> sessions;
    listNewThreadItemsBeforeLastVisibleParentTree(sessionContext.GetSessionName(), history, sessions);
    if (!waitForOpenedSessions(sessionContext.GetSessionName(), sessions, view))
        return false;
    return refuseOnCriticalTree(sessionContext, view);
}

// An index outside the history is not refused here: the list stays empty, nothing is waited for,
// and the critical tree alone decides.
bool C_MMIHandler::onHistory_try(int index, C_SessionContext& sessionContext, C_NavigationHistory& history,
                                 C_ViewData& view)
{
    std::vector<std::string> sessions;
    listNewThreadItemsBeforeIndex(history, index, sessions);
    if (!waitForOpenedSessions(sessionContext.GetSessionName(), sessions, view))
        return false;
    return refuseOnCriticalTree(sessionContext, view);
}

// After a refusal up to the choice, index is -1, but it already holds the chosen key when the
// critical tree refuses, so callers must go by the return value.
bool C_MMIHandler::onBackJump_try(C_SessionContext& sessionContext, C_NavigationHistory& history, C_ViewData& view,
                                  int& index, bool flag)
{
    index = -1;
    std::vector<std::string> sessions;
    listNewThreadItemsBeforeLastVisible(history, sessions);
    if (!waitForOpenedSessions(sessionContext.GetSessionName(), sessions, view))
        return false;

    const std::map<int, const C_NavHistoryItem*> entries = history.GetNavItems();
    const int count = static_cast<int>(entries.size());
    // With flag set the last entry does not count: three entries leave two, and a single one
    // leaves none, so the call returns false. When exactly one remains, it is taken without a
    // pop-up.
    const int offered = flag ? count - 1 : count;
    int position = 0;
    if (offered <= 0)
        return false;
    if (offered > 1)
    {
        std::vector<std::string> items;
        items.reserve(3 * entries.size());
        for (const auto& entry : entries)
        {
            items.push_back(entry.second->NavText);
            items.push_back(entry.second->NavLabel.GetThesauRequest());
            items.push_back(entry.second->NavLabel.GetImageName());
        }
        if (flag)
            items.pop_back();
        int selected = -1;
        if (!displayPopupList(sessionContext.GetSessionName(), view, items, selected) || selected < 0 ||
            selected >= count)
            return false;
        position = selected;
    }
    // The selection is a position in ascending key order, while the caller gets the key: with keys
    // 2, 5 and 9, position 1 gives index 5.
    auto chosen = entries.begin();
    std::advance(chosen, position);
    index = chosen->first;
    return refuseOnCriticalTree(sessionContext, view);
}

// Walks from the highest position down and stops at the first visible item, so only sessions
// recorded above it are listed.
void C_MMIHandler::listNewThreadItemsBeforeLastVisible(C_NavigationHistory& history,
                                                       std::vector<std::string>& sessions)
{
    sessions.clear();
    // The decrement is part of the test, so the unsigned counter does not wrap inside the body:
    // with 3 items it takes 2, 1 and 0, and with none the body is not entered.
    for (unsigned int i = history.GetItemCount(); i-- > 0;)
    {
        C_NavHistoryItem* item = history.GetItem(i);
        if (item == nullptr)
            continue;
        if (item->isVisible())
            break;
        if (auto* opened = dynamic_cast<C_NewThreadHistoryItem*>(item))
            sessions.push_back(opened->SessionName);
    }
}

// Goes past visible items of other trees and stops at the first visible one of the parent tree; if
// there is none, the whole history is walked. A visible item is not listed, whatever its type.
void C_MMIHandler::listNewThreadItemsBeforeLastVisibleParentTree(const std::string& sessionName,
                                                                 C_NavigationHistory& history,
                                                                 std::vector<std::string>& sessions)
{
    sessions.clear();
    const int parentTreeId = C_SessionManagerMediator::GetInstance().GetParentTreeId(sessionName);
    for (unsigned int i = history.GetItemCount(); i-- > 0;)
    {
        C_NavHistoryItem* item = history.GetItem(i);
        if (item == nullptr)
            continue;
        if (item->isVisible())
        {
            if (item->TreeId == parentTreeId)
                break;
            continue;
        }
        if (auto* opened = dynamic_cast<C_NewThreadHistoryItem*>(item))
            sessions.push_back(opened->SessionName);
    }
}

// Visible items are passed over and do not end the walk. The item at index itself is left out:
// with 5 items and index 2, positions 4 and 3 are looked at.
void C_MMIHandler::listNewThreadItemsBeforeIndex(C_NavigationHistory& history, int index,
                                                 std::vector<std::string>& sessions)
{
    sessions.clear();
    const unsigned int count = history.GetItemCount();
    if (index < 0 || static_cast<unsigned int>(index) >= count)
        return;
    for (unsigned int i = count; i-- > static_cast<unsigned int>(index) + 1;)
    {
        C_NavHistoryItem* item = history.GetItem(i);
        if (item == nullptr || item->isVisible())
            continue;
        if (auto* opened = dynamic_cast<C_NewThreadHistoryItem*>(item))
            sessions.push_back(opened->SessionName);
    }
}

// Returns false and leaves selected alone when the argument reports -1 after the delegates have
// run. Other values are passed on unchecked; onBackJump_try tests the range.
bool C_MMIHandler::displayPopupList(const std::string& sessionName, C_ViewData& view,
                                    const std::vector<std::string>& items, int& selected)
{
    m_sSessionName = sessionName;
    m_oView = view;
    C_MMIHandlerPopupListArg list(view, k_sBackJumpTitle, m_sSessionName);
    list.setItems(items);
    s_PopupListToMMI.notify(this, list);
    if (list.getSelectedItem() == -1)
        return false;
    selected = list.getSelectedItem();
    return true;
}

// True means the way is clear: no session listed, none still running, or the wait ended without a
// cancel. Sessions no longer running are sorted out first, so the pop-up is not built for them.
bool C_MMIHandler::waitForOpenedSessions(const std::string& currentSession, const std::vector<std::string>& sessions,
                                         C_ViewData& view)
{
    if (sessions.empty())
        return true;
    std::vector<std::string> running;
    searchRunningSessions(currentSession, sessions, running);
    if (running.empty())
        return true;
    return doActiveWaitOfRunningSessions(currentSession, running, view, true);
}

// Blocks until the delegates return, then reads the button they left in the argument. With no
// delegate attached, it is the button the argument was built with.
C_MMIHandlerMessageArg::E_POPUP_BUTTON C_MMIHandler::displayMessage(C_ViewData& view, const std::string& title,
                                                                    const std::string& message,
                                                                    C_MMIHandlerMessageArg::E_POPUP_BUTTONS buttons,
                                                                    const std::string& sessionName)
{
    C_MMIHandlerMessageArg popup(view, title, message, buttons, sessionName,
                                 C_MMIHandlerMessageArg::E_POPUP_STYLE_DEFAULT);
    s_MessageToMMI.notify(this, popup);
    return popup.getRetButton();
}

// Returns true when the tree is not critical, which is the go-ahead the callers pass on; the
// message and false come only for a critical one.
bool C_MMIHandler::refuseOnCriticalTree(C_SessionContext& sessionContext, C_ViewData& view)
{
    if (!sessionContext.IsCurrentTreeCritical())
        return true;
    displayMessage(view, k_sCriticalTitle, k_sCriticalMessage, C_MMIHandlerMessageArg::E_POPUP_BUTTONS_OK,
                   sessionContext.GetSessionName());
    return false;
}

// States other than E_SESSION_RUNNING count as ended, the same test the worker applies later.
void C_MMIHandler::searchRunningSessions(const std::string& currentSession, const std::vector<std::string>& sessions,
                                         std::vector<std::string>& running)
{
    running.clear();
    C_SessionManagerMediator& mediator = C_SessionManagerMediator::GetInstance();
    for (const std::string& name : sessions)
    {
        if (mediator.GetSessionState(currentSession, name) == C_SessionManagerMediator::E_SESSION_RUNNING)
            running.push_back(name);
    }
}

bool C_MMIHandler::doActiveWaitOfRunningSessions(const std::string& currentSession,
                                                 const std::vector<std::string>& running, C_ViewData& view,
                                                 bool cancellable)
{
    // An earlier cancel leaves the flag false, so it is raised again before the worker starts. The
    // session name and the view must be in place by then too, because the worker reads them from
    // its own thread.
    m_bKeepWaiting = true;
    m_sSessionName = currentSession;
    m_oView = view;
    Poco::ActiveResult<int> worker = m_oWaitWorker(running);

    // From here on the worker uses this handler: on every way out it is
    // stopped when needed and waited for, so that no worker outlives the call.
    bool cancelled = true;
    try
    {
        std::string message;
        buildWaitMessage(currentSession, running, message);
        cancelled = displayMessage(view, k_sWaitTitle, message,
                                   cancellable ? C_MMIHandlerMessageArg::E_POPUP_BUTTONS_WAIT_CANCEL
                                               : C_MMIHandlerMessageArg::E_POPUP_BUTTONS_WAIT,
                                   m_sSessionName) == C_MMIHandlerMessageArg::E_POPUP_BUTTON_CANCEL;
    }
    catch (...)
    {
        // When showing the pop-up throws, no answer will come: without this stop, the wait below
        // would last until the sessions end.
        cancelWait();
        worker.wait();
        throw;
    }
    // The technician's answer decides: a cancel gives false even when the
    // sessions ended meanwhile. Closed by a release, or by an answer other
    // than cancel while sessions still run: the worker goes on until all
    // have ended.
    if (cancelled)
        cancelWait();
    // After a cancel the worker still finishes its current sleep and round of queries, so the
    // return can lag by about 200 ms.
    worker.wait();
    return !cancelled;
}

// Blocks while the worker is delivering a release, since it holds the same mutex then. A FastMutex
// is not recursive, so a release delegate must not end up here on the worker's thread.
void C_MMIHandler::cancelWait()
{
    Poco::FastMutex::ScopedLock lock(m_oWaitDecision);
    m_bKeepWaiting = false;
}

// Labels A and B give the header, the list header, bullet and A, a line break, bullet and B,
// another line break, then the footer. Sessions without a label are left out; when none has one,
// k_sWaitNoListHeader takes the place of the list and its header.
void C_MMIHandler::buildWaitMessage(const std::string& currentSession, const std::vector<std::string>& running,
                                    std::string& message)
{
    message = k_sWaitHeader;
    C_SessionManagerMediator& mediator = C_SessionManagerMediator::GetInstance();
    std::string list;
    for (const std::string& name : running)
    {
        std::string label;
        mediator.GetSessionLabel(currentSession, name, label);
        if (label.empty())
            continue;
        if (!list.empty())
            list += k_sLineBreak;
        list += k_sListBullet;
        list += label;
    }
    if (!list.empty())
    {
        message += k_sWaitListHeader;
        message += list;
        message += k_sLineBreak;
    }
    else
    {
        message += k_sWaitNoListHeader;
    }
    message += k_sWaitFooter;
}

// Returns 0 once a round finds no session running and 1 when stopped before that. stillRunning
// starts as true so that a cancel before the first round counts as stopped and raises no release.
int C_MMIHandler::waitRunningSessionsImpl(const std::vector<std::string>& sessions)
{
    C_SessionManagerMediator& mediator = C_SessionManagerMediator::GetInstance();
    bool stillRunning = true;
    while (m_bKeepWaiting)
    {
        Poco::Thread::sleep(k_lPollingPeriodMs);
        stillRunning = false;
        for (const std::string& name : sessions)
        {
            if (mediator.GetSessionState(m_sSessionName, name) == C_SessionManagerMediator::E_SESSION_RUNNING)
                stillRunning = true;
        }
        if (!stillRunning)
            break;
    }
    // A release after a cancel would find no pop-up, and the display layer
    // would keep it for the next wait pop-up of the view and close that one
    // at once: only a wait still in force is released. The test of the flag
    // and the release are one step under the decision lock, so a cancel is
    // taken in either before (no release) or once the release has been
    // delivered. The interpreter waits for this worker after a cancel in any
    // case, so holding the lock through the delegates blocks it no longer.
    if (!stillRunning)
    {
        Poco::FastMutex::ScopedLock lock(m_oWaitDecision);
        if (m_bKeepWaiting)
        {
            C_MMIHandlerReleaseMessageArg arg(m_oView);
            s_ReleaseWaitToMMI.notify(this, arg);
        }
    }
    return stillRunning ? 0 : 1;
}
