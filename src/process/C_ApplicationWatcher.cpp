// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_ApplicationWatcher.h>
#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_GlobalContext.h>

#include <Poco/Exception.h>
#include <Poco/ThreadPool.h>

#include <vector>

C_GlobalContext* C_ApplicationWatcher::s_pGlobalContext = nullptr;
bool C_ApplicationWatcher::s_bIsInitialized = false;

C_ApplicationWatcher& C_ApplicationWatcher::GetInstance()
{
    static C_ApplicationWatcher instance;
    return instance;
}

Poco::Mutex& C_ApplicationWatcher::s_AppWatcherMutex()
{
    static Poco::Mutex mutex;
    return mutex;
}

Poco::Timer& C_ApplicationWatcher::s_Timer()
{
    // The mutex and the default thread pool that runs the ticks are built
    // first, so they outlive the timer at exit.
    s_AppWatcherMutex();
    Poco::ThreadPool::defaultPool();
#if defined(_WIN32)
    // Never destroyed on Windows: when a process ends there, its other
    // threads are gone before the DLL's static objects, so stopping a
    // running timer would wait for a tick thread that no longer exists and
    // the process would never end. A host stops it with Finalize.
    static Poco::Timer& timer = *new Poco::Timer(1000, 1000);
#else
    static Poco::Timer timer(1000, 1000);
#endif
    return timer;
}

C_ApplicationWatcher::C_ApplicationWatcher() = default;

C_ApplicationWatcher::~C_ApplicationWatcher() = default;

void C_ApplicationWatcher::Initialize(C_GlobalContext& globalContext)
{
    Poco::Mutex::ScopedLock lock(s_AppWatcherMutex());
    s_pGlobalContext = &globalContext;
    try
    {
        s_Timer().start(Poco::TimerCallback<C_ApplicationWatcher>(*this, &C_ApplicationWatcher::onTimer),
                        Poco::Thread::PRIO_NORMAL);
    }
    catch (const Poco::IllegalStateException&)
    {
        // Already running: it keeps its pace and now checks the new context.
    }
    s_bIsInitialized = true;
}

bool C_ApplicationWatcher::IsInitialized()
{
    Poco::Mutex::ScopedLock lock(s_AppWatcherMutex());
    return s_bIsInitialized;
}

void C_ApplicationWatcher::WatchApplications(bool bFast)
{
    Poco::Mutex::ScopedLock lock(s_AppWatcherMutex());
    Poco::Timer& timer = s_Timer();
    if (bFast)
        timer.restart(50);
    else if (timer.getPeriodicInterval() <= 100)
        timer.restart(2000);
    else
        timer.restart();
}

bool C_ApplicationWatcher::IsRunningApplication(const std::string& name)
{
    Poco::Mutex::ScopedLock lock(s_AppWatcherMutex());
    return s_pGlobalContext && s_pGlobalContext->GetSoftwareData().IsRunningApplication(name);
}

void C_ApplicationWatcher::GetNbRunningInstances(const std::string& name, int& count)
{
    Poco::Mutex::ScopedLock lock(s_AppWatcherMutex());
    if (!s_pGlobalContext || !s_pGlobalContext->GetSoftwareData().GetNbRunningInstances(name, count))
        count = 0;
}

bool C_ApplicationWatcher::RegisterLaunchedApplication(const std::string& name, int processId)
{
    Poco::Mutex::ScopedLock lock(s_AppWatcherMutex());
    return s_pGlobalContext && s_pGlobalContext->GetSoftwareData().RegisterLaunchedApplication(name, processId);
}

bool C_ApplicationWatcher::GetApplicationData(const std::string& name, C_Application& application)
{
    Poco::Mutex::ScopedLock lock(s_AppWatcherMutex());
    return s_pGlobalContext && s_pGlobalContext->GetSoftwareData().GetApplicationData(name, application);
}

void C_ApplicationWatcher::onTimer(Poco::Timer&)
{
    Poco::Mutex::ScopedLock lock(s_AppWatcherMutex());
    if (!s_pGlobalContext)
        return;
    C_SoftwareData& softwareData = s_pGlobalContext->GetSoftwareData();
    std::vector<C_Application> applications;
    softwareData.GetLaunchedApplicationData(applications);
    C_ProcessManager processManager;
    for (const C_Application& application : applications)
    {
        bool running = false;
        processManager.IsProcessRunning(application.m_sName.c_str(), application.m_sPath.c_str(),
                                        application.m_sType.c_str(), application.m_sTitle.c_str(), running,
                                        application.m_uiProcessId);
        if (!running)
            softwareData.UnregisterLaunchedApplication(application.m_sName, static_cast<int>(application.m_uiProcessId));
    }
}

void C_ApplicationWatcher::Finalize()
{
    s_Timer().stop();
}
