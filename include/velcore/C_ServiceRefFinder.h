// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <OSP/ServiceRef.h>

#include <Poco/AutoPtr.h>

#include <string>

/// Finds services of the service platform by their registered name. Holds no
/// data and cannot be instantiated.
/// \ingroup jumpto
class VELCORE_API C_ServiceRefFinder
{
public:
    /// True, with ref set, when a service of that name is registered; false,
    /// with ref null, otherwise.
    static bool getServiceRefByName(const std::string& name, Poco::AutoPtr<Poco::OSP::ServiceRef>& ref);

private:
    C_ServiceRefFinder();
    virtual ~C_ServiceRefFinder();
};
