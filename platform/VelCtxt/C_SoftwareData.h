// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_Application.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

/// The catalogue of known applications (definitions by name, added by the
/// host) and the register of launched instances (name and process id).
/// Thread-safe: the application watcher's timer thread and the interpreter
/// thread both use it.
/// \ingroup platform
class VELPLATFORM_API C_SoftwareData
{
public:
    /// An empty catalogue and register.
    C_SoftwareData() = default;
    virtual ~C_SoftwareData() = default;
    C_SoftwareData(const C_SoftwareData&) = delete;
    C_SoftwareData& operator=(const C_SoftwareData&) = delete;

    /// Adds or replaces the definition named application.m_sName.
    void AddApplication(const C_Application& application);

    /// Records a launched instance; false when no definition has that name.
    /// Registering the same name and id twice keeps one instance.
    bool RegisterLaunchedApplication(const std::string& name, int processId);
    /// Removes that instance; false when it was not registered.
    bool UnregisterLaunchedApplication(const std::string& name, int processId);
    /// Whether an instance of name is registered; the empty name asks whether
    /// any instance at all is.
    bool IsRunningApplication(const std::string& name) const;
    /// The number of registered instances of name (all instances for the
    /// empty name); false, with count 0, for a name without definition.
    bool GetNbRunningInstances(const std::string& name, int& count) const;
    /// The definition of name, with the process id of its newest registered
    /// instance (0 when none runs); false when there is no such definition.
    bool GetApplicationData(const std::string& name, C_Application& application) const;
    /// One record a registered instance, in registration order, each a copy
    /// of its definition with the instance's process id; always true.
    bool GetLaunchedApplicationData(std::vector<C_Application>& applications) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, C_Application> m_mCatalogue;
    std::vector<std::pair<std::string, std::uint32_t>> m_vLaunched;
};
