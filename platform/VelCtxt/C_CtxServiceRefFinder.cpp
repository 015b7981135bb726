// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_CtxServiceRefFinder.h>

#include <OSP/ServiceRegistry.h>

// Looks the name up in the default service registry and reports a null result as false.
bool C_CtxServiceRefFinder::getServiceRefByName(const std::string& name, Poco::AutoPtr<Poco::OSP::ServiceRef>& ref)
{
    ref = Poco::OSP::ServiceRegistry::defaultRegistry().findByName(name);
    return !ref.isNull();
}
