// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>
#include <velcore/C_MMIHandlerMessageArg.h>
#include <velcore/C_MMIHandlerPopupListArg.h>
#include <velcore/C_MMIHandlerReleaseMessageArg.h>

#include <VelCtxt/C_ViewData.h>

#include <Poco/ActiveMethod.h>
#include <Poco/BasicEvent.h>
#include <Poco/Mutex.h>

#include <atomic>
#include <string>
#include <vector>

class C_GlobalContext;
class C_NavigationHistory;
class C_SessionContext;
class C_SessionData;

/// Decides whether a request of the technician to quit, go back, escape,
/// jump to a history entry or back-jump may go ahead, asking the technician
/// through the three events below where needed. A true result means the
/// request may go ahead; false that it was refused, declined or cancelled.
///
/// Every decision runs on the interpreter thread and blocks it while a pop-up
/// is open. Before a back-navigation, the sessions opened after the point the
/// request goes back to must end: the handler waits for them with a pop-up
/// while its wait worker polls them on a thread of Poco's default pool. The
/// handler never changes the navigation history.
///
/// On a critical tree (C_SessionContext::IsCurrentTreeCritical) every
/// request is refused with the "@P102-ENGINE" message. Every pop-up uses the
/// current session's name and style 1, with this handler as sender. A
/// handler must not be destroyed while one of its decisions runs.
///
/// The three static events are the channels to the display layer. Delegates
/// run synchronously on the raising thread with the raising handler as
/// sender, and answer by writing into the argument. Each event guards its
/// delegate list with its own fast mutex and calls the delegates outside it.
/// Message and list events are raised on the interpreter thread; the release
/// event on the wait worker's pool thread. Without a delegate a question
/// counts as declined and a list as dismissed.
/// \ingroup mmi
class VELCORE_API C_MMIHandler
{
public:
    /// The message pop-ups and the wait pop-up: the delegate shows the
    /// message and returns once it has closed, with the answer set.
    static Poco::BasicEvent<C_MMIHandlerMessageArg, Poco::FastMutex> s_MessageToMMI;
    /// The back-jump list: the delegate shows the entries and returns with
    /// the chosen one set, or none.
    static Poco::BasicEvent<C_MMIHandlerPopupListArg, Poco::FastMutex> s_PopupListToMMI;
    /// Closes the wait pop-up of the argument's view; raised on the wait
    /// worker's pool thread once every session waited for has ended.
    static Poco::BasicEvent<C_MMIHandlerReleaseMessageArg, Poco::FastMutex> s_ReleaseWaitToMMI;

    /// A handler that is not waiting: keep-waiting flag set, no session
    /// name, a default view.
    C_MMIHandler();
    /// Copies the session name, the view and the keep-waiting flag; the wait
    /// worker of the copy runs on the copy.
    C_MMIHandler(const C_MMIHandler& other);
    /// Copies other's session name, view and keep-waiting flag; the wait
    /// worker stays this handler's.
    C_MMIHandler& operator=(const C_MMIHandler& other);
    virtual ~C_MMIHandler();

    /// May the session be quit? With the lock option, refused ("@P144-PORTAL")
    /// while a launched application runs; with the confirm option, asks the
    /// technician ("@P32-ENGINE"); refused ("@P102-ENGINE") on a critical tree.
    bool onQuit_confirm(C_SessionContext& sessionContext, C_SessionData& sessionData, C_ViewData& view);
    /// Marks the session as quitting, and the application when the session
    /// quits globally.
    void onQuit_startProcess(C_GlobalContext& globalContext, C_SessionData& sessionData);

    /// May the technician go back to the previous screen? Waits first for
    /// the running sessions opened since the newest visible item (false when
    /// the technician cancels the wait), then refuses on a critical tree.
    /// The back, escape, history and back-jump decisions all start so.
    bool onBack_try(C_SessionContext& sessionContext, C_NavigationHistory& history, C_ViewData& view);
    /// May the technician escape from the current tree? Waits first for the
    /// running sessions opened since the newest visible item of the
    /// session's parent tree, then refuses on a critical tree.
    bool onEscape_try(C_SessionContext& sessionContext, C_NavigationHistory& history, C_ViewData& view);
    /// May the technician jump back to history entry index? Waits first for
    /// the running sessions opened after that entry, then refuses on a
    /// critical tree.
    bool onHistory_try(int index, C_SessionContext& sessionContext, C_NavigationHistory& history,
                       C_ViewData& view);
    /// Chooses the back-jump target among the navigable history entries and
    /// gives its history index in index (-1 when there is none). With flag
    /// set, the newest entry does not count towards the choice between no
    /// target, a direct choice and the list, and loses its image name in the
    /// list. With two or more entries (three with flag) the technician
    /// chooses in the "@P88-ENGINE" list; with one (two with flag) the oldest
    /// is taken without asking; with none (one with flag) there is no target.
    /// False when there is no target, the technician chooses none, a wait is
    /// cancelled or the tree is critical (index then keeps the target).
    bool onBackJump_try(C_SessionContext& sessionContext, C_NavigationHistory& history, C_ViewData& view,
                        int& index, bool flag);

    /// The session names of the hidden new-thread items, newest first, found
    /// scanning from the newest item: down to the newest visible item; down to
    /// the newest visible item of the current session's parent tree; or down
    /// to index + 1 (nothing when index is outside the history). The output is
    /// emptied first.
    ///
    /// Down to the newest visible item.
    void listNewThreadItemsBeforeLastVisible(C_NavigationHistory& history, std::vector<std::string>& sessions);
    /// Down to the newest visible item whose tree is the parent tree of
    /// session sessionName, as the session manager mediator tells it;
    /// visible items of other trees are passed over.
    void listNewThreadItemsBeforeLastVisibleParentTree(const std::string& sessionName, C_NavigationHistory& history,
                                                       std::vector<std::string>& sessions);
    /// Down to index + 1, passing over visible items; nothing when index is
    /// negative or not below the item count.
    void listNewThreadItemsBeforeIndex(C_NavigationHistory& history, int index, std::vector<std::string>& sessions);

    /// The names of sessions that the mediator reports running (state 2), in
    /// order. running is emptied first.
    void searchRunningSessions(const std::string& currentSession, const std::vector<std::string>& sessions,
                               std::vector<std::string>& running);
    /// Shows a wait pop-up naming the running sessions while the wait worker
    /// polls them every 200 ms; the worker releases the pop-up once all have
    /// ended. True when all ended; false when the technician cancelled (or no
    /// display layer answered), even when the sessions ended and the release
    /// went out at that moment. Once a cancel has been taken in, no release
    /// reaches the display layer. Returns only after the worker has ended, on
    /// every path, exceptions included. Throws the pool's exception, before
    /// any pop-up, when the default thread pool has no free thread.
    bool doActiveWaitOfRunningSessions(const std::string& currentSession, const std::vector<std::string>& running,
                                       C_ViewData& view, bool cancellable);

protected:
    /// Raises the "@P88-ENGINE" list; true with selected set when the display
    /// layer chose an item, false with selected unchanged otherwise.
    bool displayPopupList(const std::string& sessionName, C_ViewData& view, const std::vector<std::string>& items,
                          int& selected);
    /// The wait pop-up's text: the labels of the running sessions that have
    /// one, in display-layer markup.
    void buildWaitMessage(const std::string& currentSession, const std::vector<std::string>& running,
                          std::string& message);
    /// The wait worker's body, on a pool thread: polls the sessions every
    /// 200 ms while the keep-waiting flag is set, and raises the release once
    /// none runs, unless the wait was cancelled meanwhile. 1 when all ended,
    /// 0 otherwise.
    int waitRunningSessionsImpl(const std::vector<std::string>& sessions);
    /// Stops the wait: clears the keep-waiting flag under the decision lock,
    /// so that it lands before the worker's release or after it has been
    /// delivered, never in between.
    void cancelWait();

    /// Runs waitRunningSessionsImpl on a thread of Poco's default pool, with
    /// its own copy of the session list.
    Poco::ActiveMethod<int, std::vector<std::string>, C_MMIHandler> m_oWaitWorker;
    /// Cleared by the interpreter thread to stop the wait worker.
    std::atomic<bool> m_bKeepWaiting;
    /// The session name of the last wait or list pop-up; the worker polls
    /// in its name.
    std::string m_sSessionName;
    /// The view of the last wait or list pop-up; the release names it.
    C_ViewData m_oView;
    /// Makes a cancel and the release of one wait exclude each other.
    Poco::FastMutex m_oWaitDecision;

private:
    /// The step every back-navigation starts with: waits for those of the
    /// listed sessions that still run. False when the wait was cancelled.
    bool waitForOpenedSessions(const std::string& currentSession, const std::vector<std::string>& sessions,
                               C_ViewData& view);
    /// Raises a style-1 message pop-up and returns the answer.
    C_MMIHandlerMessageArg::E_POPUP_BUTTON displayMessage(C_ViewData& view, const std::string& title,
                                                          const std::string& message,
                                                          C_MMIHandlerMessageArg::E_POPUP_BUTTONS buttons,
                                                          const std::string& sessionName);
    /// Refuses a request on a critical tree with the "@P102-ENGINE" message.
    bool refuseOnCriticalTree(C_SessionContext& sessionContext, C_ViewData& view);
};
