// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_ServiceRefFinder.h>

#include <VelCtxt/C_CtxServiceRefFinder.h>

// Forwards the lookup of a service reference by name to C_CtxServiceRefFinder and hands its result
// back unchanged.
bool C_ServiceRefFinder::getServiceRefByName(const std::string& name, Poco::AutoPtr<Poco::OSP::ServiceRef>& ref)
{
    return C_CtxServiceRefFinder::getServiceRefByName(name, ref);
}

C_ServiceRefFinder::C_ServiceRefFinder() = default;

C_ServiceRefFinder::~C_ServiceRefFinder() = default;
