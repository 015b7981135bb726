// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <OSP/ServiceRef.h>

#include <map>
#include <mutex>
#include <string>

namespace Poco {
namespace OSP {

// The registry of services by name. Thread-safe.
class VELPLATFORM_API ServiceRegistry
{
public:
    // The registry of the process.
    static ServiceRegistry& defaultRegistry();

    // Registers instance under name, replacing an earlier service of that
    // name, and returns its reference.
    ServiceRef::Ptr registerService(const std::string& name, const Service::Ptr& instance,
                                    const std::map<std::string, std::string>& properties = {});
    // True when a service of that name went.
    bool unregisterService(const std::string& name);
    // The reference of the service registered under name, or null.
    ServiceRef::Ptr findByName(const std::string& name) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, ServiceRef::Ptr> m_mServices;
};

} // namespace OSP
} // namespace Poco
