// SPDX-License-Identifier: BSL-1.0
#include <OSP/ServiceRegistry.h>

#if defined(__GNUC__)
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#endif

namespace Poco {
namespace OSP {

// Keeps services by name behind one mutex and turns type names into readable text for cast errors.
// Each registration is wrapped in a counted ServiceRef, which findByName hands out, so a caller's
// reference outlives a later unregisterService or clear.
std::string typeName(const std::type_info& type)
{
#if defined(__GNUC__)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the deleter has to be free and not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        return demangled.get();
#endif
    return type.name();
}

ServiceRef::ServiceRef(const std::string& name, const Service::Ptr& instance,
                       const std::map<std::string, std::string>& properties)
    : m_sName(name), m_pInstance(instance), m_mProperties(properties)
{
}

ServiceRegistry& ServiceRegistry::defaultRegistry()
{
    // Built at the first call; the language makes that initialisation thread-safe.
    static ServiceRegistry registry;
    return registry;
}

ServiceRef::Ptr ServiceRegistry::registerService(const std::string& name, const Service::Ptr& instance,
                                                 const std::map<std::string, std::string>& properties)
{
    ServiceRef::Ptr ref(new ServiceRef(name, instance, properties));
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces the map entry only: whoever already holds the earlier reference keeps using the
    // earlier instance.
    m_mServices[name] = ref;
    return ref;
}

bool ServiceRegistry::unregisterService(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mServices.erase(name) != 0;
}

ServiceRef::Ptr ServiceRegistry::findByName(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mServices.find(name);
    return it == m_mServices.end() ? ServiceRef::Ptr() : it->second;
}

void ServiceRegistry::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mServices.clear();
}

} // namespace OSP
} // namespace Poco
