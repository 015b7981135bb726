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
class VELCORE_API C_ExecutionEnvironment
{
public:
    C_ExecutionEnvironment(C_GlobalContext& globalContext, C_SessionContext& sessionContext,
                           C_PermanentSessionContext& permanentSessionContext, C_CellContext& cellContext,
                           C_NavigationHistory& navigationHistory, C_JumpToHandler& jumpToHandler);
    C_ExecutionEnvironment(const C_ExecutionEnvironment& other);
    C_ExecutionEnvironment& operator=(const C_ExecutionEnvironment&) = delete;
    virtual ~C_ExecutionEnvironment();

    const C_GlobalContext& GetGlobalContext() const;
    C_GlobalContext& GetGlobalContext();
    const C_SessionContext& GetSessionContext() const;
    C_SessionContext& GetSessionContext();
    const C_PermanentSessionContext& GetPermanentSessionContext() const;
    C_PermanentSessionContext& GetPermanentSessionContext();
    const C_CellContext& GetCellContext() const;
    C_CellContext& GetCellContext();
    const C_NavigationHistory& GetNavigationHistory() const;
    C_NavigationHistory& GetNavigationHistory();
    const C_JumpToHandler& GetJumpToHundler() const;
    C_JumpToHandler& GetJumpToHundler();

    /// The quit and navigation decisions, each through a fresh MMI handler.
    bool onQuit_confirm();
    bool onBack_try();
    bool onEscape_try();
    bool onHistory_try(int index);
    bool onBackJump_try(int& index, bool flag);

    /// Marks the session as quitting, and the application when the session
    /// quits globally.
    void onQuit_startProcess();

    /// The ECU the session currently talks to (the channel switcher's).
    const C_ECUId& GetCurrentECUId() const;
    void SetCurrentECUId(const C_ECUId& ecuId, const std::string& text);

    /// Whether going back to the previous node may be offered.
    bool hasAValidPreviousNode();
    bool BackNavigationToPreviousNodeEnabled();

private:
    C_GlobalContext& m_rGlobalContext;
    C_SessionContext& m_rSessionContext;
    C_PermanentSessionContext& m_rPermanentSessionContext;
    C_CellContext& m_rCellContext;
    C_NavigationHistory& m_rNavigationHistory;
    C_JumpToHandler& m_rJumpToHandler;
};
