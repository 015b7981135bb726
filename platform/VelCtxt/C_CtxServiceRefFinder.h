// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <OSP/ServiceRef.h>

#include <Poco/AutoPtr.h>

#include <string>

/// Finds a service registered with the service platform by its name.
/// \ingroup platform
class VELPLATFORM_API C_CtxServiceRefFinder
{
public:
    /// True, with ref set, when a service of that name is registered; false,
    /// with ref null, otherwise.
    static bool getServiceRefByName(const std::string& name, Poco::AutoPtr<Poco::OSP::ServiceRef>& ref);

    C_CtxServiceRefFinder() = delete;
};
