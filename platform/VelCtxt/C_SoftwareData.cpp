// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_SoftwareData.h>

#include <algorithm>

// Keeps application definitions by name in a map and launched instances as pairs of name and
// process id in a vector, both under one mutex. A name must be in the catalogue before an instance
// of it can be registered, and the queries join the two by name.
void C_SoftwareData::AddApplication(const C_Application& application)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mCatalogue[application.m_sName] = application;
}

bool C_SoftwareData::RegisterLaunchedApplication(const std::string& name, int processId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mCatalogue.count(name) == 0)
        return false;
    // Removal casts the id in the same way, so the same int gives an equal pair even when
    // negative: -1 becomes 4294967295 in both.
    const auto instance = std::make_pair(name, static_cast<std::uint32_t>(processId));
    if (std::find(m_vLaunched.begin(), m_vLaunched.end(), instance) == m_vLaunched.end())
        m_vLaunched.push_back(instance);
    return true;
}

bool C_SoftwareData::UnregisterLaunchedApplication(const std::string& name, int processId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto instance = std::make_pair(name, static_cast<std::uint32_t>(processId));
    auto it = std::find(m_vLaunched.begin(), m_vLaunched.end(), instance);
    if (it == m_vLaunched.end())
        return false;
    // erase keeps the order of the remaining instances, which GetApplicationData relies on to find
    // the newest.
    m_vLaunched.erase(it);
    return true;
}

bool C_SoftwareData::IsRunningApplication(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (name.empty())
        return !m_vLaunched.empty();
    return std::any_of(m_vLaunched.begin(), m_vLaunched.end(),
                       [&](const auto& instance) { return instance.first == name; });
}

bool C_SoftwareData::GetNbRunningInstances(const std::string& name, int& count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set before the first return, so the count is defined even when the result is false.
    count = 0;
    if (name.empty())
    {
        count = static_cast<int>(m_vLaunched.size());
        return true;
    }
    if (m_mCatalogue.count(name) == 0)
        return false;
    count = static_cast<int>(std::count_if(m_vLaunched.begin(), m_vLaunched.end(),
                                           [&](const auto& instance) { return instance.first == name; }));
    return true;
}

bool C_SoftwareData::GetApplicationData(const std::string& name, C_Application& application) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mCatalogue.find(name);
    if (it == m_mCatalogue.end())
        return false;
    application = it->second;
    // The stored definition may carry an id from AddApplication; clearing it lets 0 mean that no
    // instance is registered.
    application.m_uiProcessId = 0;
    // The loop runs to the end so that the last match wins, as registration appends: with A/10,
    // B/11 and A/12, asking for A gives 12.
    for (const auto& instance : m_vLaunched)
        if (instance.first == name)
            application.m_uiProcessId = instance.second;
    return true;
}

bool C_SoftwareData::GetLaunchedApplicationData(std::vector<C_Application>& applications) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    applications.clear();
    for (const auto& instance : m_vLaunched)
    {
        auto it = m_mCatalogue.find(instance.first);
        C_Application record = it != m_mCatalogue.end() ? it->second : C_Application();
        record.m_sName = instance.first;
        record.m_uiProcessId = instance.second;
        applications.push_back(record);
    }
    return true;
}
