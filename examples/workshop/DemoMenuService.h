// SPDX-License-Identifier: BSL-1.0
#pragma once
// The menu service of the demo: registered with the service platform, it
// receives the jump-to entries the technician chooses.
#include <MenuService/C_MenuService.h>

#include <ostream>
#include <string>
#include <vector>

namespace workshop {

class DemoMenuService : public MenuService::C_MenuService
{
public:
    explicit DemoMenuService(std::ostream& out) : m_rOut(out) {}

    void onServiceItemSelected(C_ExecutionEnvironment& env, const std::string& flowchartFileName, bool filterFlag,
                               MenuService::C_Item* menuItem) override;

    // The labels of the entries received, in order.
    const std::vector<std::string>& Received() const { return m_vReceived; }

private:
    std::ostream& m_rOut;
    std::vector<std::string> m_vReceived;
};

} // namespace workshop
