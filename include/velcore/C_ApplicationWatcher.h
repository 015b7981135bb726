// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <Poco/Mutex.h>
#include <Poco/Timer.h>

#include <string>

class C_Application;
class C_GlobalContext;

/// Keeps the register of launched applications (the global context's
/// software data) true: on every tick of its timer it asks the process
/// manager about each registered application and unregisters those that no
/// longer run. Gives locked access to the register, and switches the timer
/// between a fast and a slow pace.
///
/// A process-wide singleton whose state is static: the timer (start delay
/// 1000 ms, period 1000 ms, started by Initialize), a recursive mutex that
/// guards the timer's pace, the context, the flag and every access to the
/// register made here, the context (not owned) and the initialised flag.
/// Ticks run on the timer's thread, everything else on the caller's; a
/// query waits for a running tick to end.
///
/// The register operations answer under the lock, and give false, or a
/// count of 0, before Initialize.
/// \ingroup process
class VELCORE_API C_ApplicationWatcher
{
public:
    /// The process's one watcher, created on first use; not initialised.
    static C_ApplicationWatcher& GetInstance();
    virtual ~C_ApplicationWatcher();
    C_ApplicationWatcher(const C_ApplicationWatcher&) = delete;
    C_ApplicationWatcher& operator=(const C_ApplicationWatcher&) = delete;

    /// Keeps the context, starts the timer (ticks call onTimer at normal
    /// priority) and sets the flag. Called again, it takes the new context
    /// and starts the timer again if Finalize stopped it.
    void Initialize(C_GlobalContext& globalContext);
    /// Whether Initialize has run; it stays true after Finalize.
    bool IsInitialized();

    /// Fast: the period becomes 50 ms from now on. Slow: after a period of
    /// 100 ms or less the period becomes 2000 ms; after a longer one the
    /// current period starts anew.
    void WatchApplications(bool bFast);

    /// Whether an instance of the application name is registered; an empty
    /// name asks about any application.
    bool IsRunningApplication(const std::string& name);
    /// The number of registered instances of name (of all applications for
    /// the empty name); 0 when the register does not know name.
    void GetNbRunningInstances(const std::string& name, int& count);
    /// Records a launched instance of the catalogue's application name with
    /// its process id; false when the catalogue has no such application.
    bool RegisterLaunchedApplication(const std::string& name, int processId);
    /// The catalogue's definition of name, with the process id of its
    /// newest registered instance; false when there is no such definition.
    bool GetApplicationData(const std::string& name, C_Application& application);

    /// The tick: unregisters each registered application whose process no
    /// longer runs. Called by the timer.
    void onTimer(Poco::Timer& timer);

    /// Stops the timer, waiting for a running tick; no tick runs afterwards.
    /// Takes no lock: must not be called while holding the watcher's mutex.
    /// The flag and the context stay.
    void Finalize();

protected:
    C_ApplicationWatcher();

private:
    /// Built on first use, so that no static of another file depends on the
    /// order in which files are initialised; the mutex before the timer, so
    /// that the timer (stopping a last tick) goes first at exit.
    static Poco::Timer& s_Timer();
    static Poco::Mutex& s_AppWatcherMutex();
    /// Constant-initialised: valid before any code runs.
    static C_GlobalContext* s_pGlobalContext;
    static bool s_bIsInitialized;
};
