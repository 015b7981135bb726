// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <OSP/Service.h>

#include <Poco/Exception.h>

#include <map>
#include <string>

namespace Poco {
namespace OSP {

// A registered service: its name, its properties and its instance.
class VELPLATFORM_API ServiceRef : public Poco::RefCountedObject
{
public:
    using Ptr = Poco::AutoPtr<ServiceRef>;

    ServiceRef(const std::string& name, const Service::Ptr& instance,
               const std::map<std::string, std::string>& properties = {});

    const std::string& name() const { return m_sName; }
    const std::map<std::string, std::string>& properties() const { return m_mProperties; }

    // The instance; null when the service was registered without one.
    Service::Ptr instance() const { return m_pInstance; }

    // The instance as S. Throws Poco::NullPointerException when the reference
    // holds no instance, and Poco::BadCastException ("Cannot cast from " +
    // registered type + " to " + S) when the instance is not an S.
    template <class S>
    Poco::AutoPtr<S> castedInstance() const
    {
        Service::Ptr service = instance();
        if (service.isNull())
            throw Poco::NullPointerException("service instance of " + m_sName);
        if (!service->isA(typeid(S)))
            throw Poco::BadCastException("Cannot cast from " + typeName(service->type()) + " to " +
                                         typeName(typeid(S)));
        return Poco::AutoPtr<S>(dynamic_cast<S*>(service.get()), true);
    }

protected:
    ~ServiceRef() override = default;

private:
    std::string m_sName;
    Service::Ptr m_pInstance;
    std::map<std::string, std::string> m_mProperties;
};

} // namespace OSP
} // namespace Poco
