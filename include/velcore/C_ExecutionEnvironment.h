// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <VelCtxt/C_ECUId.h>

#include <string>

class C_GlobalContext;
class C_SessionContext;
class C_PermanentSessionContext;
class C_CellContext;
class C_NavigationHistory;
class C_JumpToHandler;

/// Where the interpreter stands: references to the six host-owned objects of
/// an execution. The environment owns none of them; the host keeps them alive
/// while any environment or copy refers to them. Copies refer to the same
/// objects; there is no assignment, since references cannot be re-seated.
///
/// It is also the host's door to the quit and navigation decisions: each of
/// them builds a fresh C_MMIHandler over the contexts it needs and returns
/// the handler's answer. The interpreter thread calls them; a decision may
/// block it while a pop-up is open.
/// \ingroup core
class VELCORE_API C_ExecutionEnvironment
{
public:
    /// Keeps references to the six objects, which must outlive the
    /// environment and every copy of it.
    C_ExecutionEnvironment(C_GlobalContext& globalContext, C_SessionContext& sessionContext,
                           C_PermanentSessionContext& permanentSessionContext, C_CellContext& cellContext,
                           C_NavigationHistory& navigationHistory, C_JumpToHandler& jumpToHandler);
    /// Refers to the same six objects as other.
    C_ExecutionEnvironment(const C_ExecutionEnvironment& other);
    C_ExecutionEnvironment& operator=(const C_ExecutionEnvironment&) = delete;
    /// Leaves the six objects alone.
    virtual ~C_ExecutionEnvironment();

    /// The application-wide context.
    const C_GlobalContext& GetGlobalContext() const;
    /// The application-wide context, to change.
    C_GlobalContext& GetGlobalContext();
    /// The context of the session the interpreter runs.
    const C_SessionContext& GetSessionContext() const;
    /// The context of the session the interpreter runs, to change.
    C_SessionContext& GetSessionContext();
    /// The session's lasting part: its view and its options.
    const C_PermanentSessionContext& GetPermanentSessionContext() const;
    /// The session's lasting part, to change.
    C_PermanentSessionContext& GetPermanentSessionContext();
    /// The context of the cell being run.
    const C_CellContext& GetCellContext() const;
    /// The context of the cell being run, to change.
    C_CellContext& GetCellContext();
    /// The screens the technician walked through.
    const C_NavigationHistory& GetNavigationHistory() const;
    /// The screens the technician walked through, to push and pop.
    C_NavigationHistory& GetNavigationHistory();
    /// The jump-to menu of the session.
    const C_JumpToHandler& GetJumpToHundler() const;
    /// The jump-to menu of the session, to fill and run.
    C_JumpToHandler& GetJumpToHundler();

    /// May the session be quit? Asks C_MMIHandler::onQuit_confirm with the
    /// session's options and view: refused while a launched application
    /// runs (with that option), confirmed by the technician (with that
    /// option), refused on a critical tree.
    bool onQuit_confirm();
    /// May the technician go back to the previous screen? Waits first for
    /// the sessions opened since the last visible screen (see
    /// C_MMIHandler::onBack_try); false when the wait is cancelled or the
    /// tree is critical.
    bool onBack_try();
    /// May the technician escape from the current tree? Waits first for the
    /// sessions opened since the last visible screen of the session's parent
    /// tree (see C_MMIHandler::onEscape_try).
    bool onEscape_try();
    /// May the technician jump back to history entry index? Waits first for
    /// the sessions opened after that entry (see C_MMIHandler::onHistory_try).
    bool onHistory_try(int index);
    /// May the technician back-jump, and to which entry? index receives the
    /// history index of the target, -1 when there is none; flag as for
    /// C_MMIHandler::onBackJump_try.
    bool onBackJump_try(int& index, bool flag);

    /// Marks the session as quitting, and the application when the session
    /// quits globally.
    void onQuit_startProcess();

    /// The ECU the session currently talks to (the channel switcher's).
    const C_ECUId& GetCurrentECUId() const;
    /// Makes ecuId the session's current ECU; text goes to the channel
    /// switcher with it.
    void SetCurrentECUId(const C_ECUId& ecuId, const std::string& text);

    /// Whether there is a visible screen to go back to: on a tree of type 0
    /// whose current cell is a node, the node is itself one of the visible
    /// items, so two are needed; otherwise one.
    bool hasAValidPreviousNode();
    /// Whether going back to the previous node may be offered: never on a
    /// critical tree, else as hasAValidPreviousNode().
    bool BackNavigationToPreviousNodeEnabled();

private:
    C_GlobalContext& m_rGlobalContext;
    C_SessionContext& m_rSessionContext;
    C_PermanentSessionContext& m_rPermanentSessionContext;
    C_CellContext& m_rCellContext;
    C_NavigationHistory& m_rNavigationHistory;
    C_JumpToHandler& m_rJumpToHandler;
};
