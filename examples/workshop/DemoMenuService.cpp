// SPDX-License-Identifier: BSL-1.0
#include "DemoMenuService.h"

#include "DisplayWords.h"

#include <memory>

namespace workshop {

// Prints one line about the chosen menu entry and keeps its label for Received. The unique_ptr
// takes the record before anything else, so it is freed on every way out, even if printing throws;
// a null record leaves no trace.
void DemoMenuService::onServiceItemSelected(C_ExecutionEnvironment&, const std::string& flowchartFileName,
                                            bool filterFlag, MenuService::C_Item* menuItem)
{
    // The service owns the record from this call on.
    std::unique_ptr<MenuService::C_Item> item(menuItem);
    if (!item)
        return;
    m_rOut << "  menu service: entry '" << item->GetLabel() << "' (id " << item->GetId()
           << "): " << MenuItemKindInWords(item->GetItemKind())
           << (item->GetFileName().empty() ? "" : ", opens " + item->GetFileName()) << "; from " << flowchartFileName
           << (filterFlag ? ", filtered" : "") << "\n";
    m_vReceived.push_back(item->GetLabel());
}

} // namespace workshop
