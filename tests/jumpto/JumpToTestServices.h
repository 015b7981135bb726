// SPDX-License-Identifier: BSL-1.0
#pragma once
// Services for the jump-to tests: a menu service that keeps what it
// receives, and a service of another type.
#include <velcore/C_ExecutionEnvironment.h>

#include <MenuService/C_MenuService.h>
#include <OSP/Service.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace jumpto_test {

class RecordingMenuService : public MenuService::C_MenuService
{
public:
    using Ptr = Poco::AutoPtr<RecordingMenuService>;

    // Holds the environment by address, for identity checks only, but owns the menu item. The
    // unique_ptr makes a call movable and not copyable.
    struct Call
    {
        C_ExecutionEnvironment* m_pEnv;
        std::string m_sFlowchartFileName;
        bool m_bFilterFlag;
        std::unique_ptr<MenuService::C_Item> m_pItem;
    };

    // Takes ownership of menuItem, which lives until its record goes. A caller that also deleted
    // it would free it twice.
    void onServiceItemSelected(C_ExecutionEnvironment& env, const std::string& flowchartFileName, bool filterFlag,
                               MenuService::C_Item* menuItem) override
    {
        m_vCalls.push_back(Call{&env, flowchartFileName, filterFlag, std::unique_ptr<MenuService::C_Item>(menuItem)});
    }

    const std::type_info& type() const override { return typeid(RecordingMenuService); }
    // Falls back on the base class, so a lookup by the C_MenuService type accepts this service as
    // well.
    bool isA(const std::type_info& otherType) const override
    {
        return otherType == typeid(RecordingMenuService) || C_MenuService::isA(otherType);
    }

    std::vector<Call> m_vCalls;
};

class OtherService : public Poco::OSP::Service
{
public:
    const std::type_info& type() const override { return typeid(OtherService); }
    // Accepts its own type alone, so it does not pass for a menu service.
    bool isA(const std::type_info& otherType) const override { return otherType == typeid(OtherService); }
};

} // namespace jumpto_test
