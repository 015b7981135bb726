#pragma once
#include <VelPlatformExport.h>

#include <MenuService/C_Item.h>
#include <OSP/Service.h>

#include <Poco/AutoPtr.h>

#include <string>
#include <typeinfo>

class C_ExecutionEnvironment;

namespace MenuService {

// The menu service's interface: the jump-to handler hands it the entry the
// technician chose. A service registers itself with the service platform
// under SERVICE_NAME. A derived service that reports its own type() keeps
// answering isA() for C_MenuService, so that typed access finds it.
class VELPLATFORM_API C_MenuService : public Poco::OSP::Service
{
public:
    using Ptr = Poco::AutoPtr<C_MenuService>;

    // The name under which the menu service is registered.
    static constexpr const char* SERVICE_NAME = "org.velcore.menuservice";

    // The technician chose an entry of the jump-to menu. menuItem describes
    // it; the service owns it from this call on and deletes it.
    virtual void onServiceItemSelected(C_ExecutionEnvironment& env, const std::string& flowchartFileName,
                                       bool filterFlag, C_Item* menuItem) = 0;

    const std::type_info& type() const override;
    bool isA(const std::type_info& otherType) const override;

protected:
    C_MenuService();
    ~C_MenuService() override;
};

} // namespace MenuService
