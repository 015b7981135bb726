// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <Poco/AutoPtr.h>
#include <Poco/RefCountedObject.h>

#include <string>
#include <typeinfo>

namespace Poco {
namespace OSP {

// Base of every service registered with the service platform.
class VELPLATFORM_API Service : public Poco::RefCountedObject
{
public:
    using Ptr = Poco::AutoPtr<Service>;

    // The dynamic type of the service, and whether it is, or derives from,
    // the given type.
    virtual const std::type_info& type() const = 0;
    virtual bool isA(const std::type_info& otherType) const = 0;

protected:
    Service() = default;
    ~Service() override = default;
};

// Readable name of a type, for messages.
VELPLATFORM_API std::string typeName(const std::type_info& type);

} // namespace OSP
} // namespace Poco
