// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <MenuService/C_Item.h>
#include <OSP/Service.h>

#include <Poco/AutoPtr.h>

#include <string>
#include <typeinfo>

class C_ExecutionEnvironment;

/// The menu service's interface, which a host implements and registers with
/// the service platform, and the records it receives.
namespace MenuService {

/// The menu service's interface: the jump-to handler hands it the entry the
/// technician chose. A service registers itself with the service platform
/// under SERVICE_NAME. A derived service that reports its own type() keeps
/// answering isA() for C_MenuService, so that typed access finds it.
///
/// The jump-to handler looks the service up once per process, at the first
/// chosen entry: register it before then. It is reference-counted; the
/// registry keeps it alive.
/// \ingroup platform
class VELPLATFORM_API C_MenuService : public Poco::OSP::Service
{
public:
    /// A counting pointer to a menu service.
    using Ptr = Poco::AutoPtr<C_MenuService>;

    /// The name under which the menu service is registered.
    static constexpr const char* SERVICE_NAME = "org.velcore.menuservice";

    /// The technician chose an entry of the jump-to menu. menuItem describes
    /// it; the service owns it from this call on and deletes it. env is the
    /// environment of the cell that ran the entry; flowchartFileName and
    /// filterFlag are the entry's.
    virtual void onServiceItemSelected(C_ExecutionEnvironment& env, const std::string& flowchartFileName,
                                       bool filterFlag, C_Item* menuItem) = 0;

    /// The type of C_MenuService itself.
    const std::type_info& type() const override;
    /// True for the type of C_MenuService.
    bool isA(const std::type_info& otherType) const override;

protected:
    /// A service not registered yet, with no reference.
    C_MenuService();
    ~C_MenuService() override;
};

} // namespace MenuService
