// SPDX-License-Identifier: BSL-1.0
#pragma once
// Builds navigation histories for the MMI tests, oldest item first.
#include <velcore/C_NavigationHistory.h>
#include <velcore/C_NewThreadHistoryItem.h>

#include <string>
#include <vector>

namespace velcore_test {

struct ItemSpec
{
    enum E_Kind
    {
        E_SCREEN,        // an ordinary item, visible or hidden
        E_OPENED_SESSION // a new-thread item, visible or hidden
    };
    E_Kind m_eKind;
    bool m_bVisible;
    std::string m_sSession; // the opened session
    int m_iTreeId;
    std::string m_sNavText; // with m_sNavImage: a back-jump entry
    std::string m_sNavRequest;
    std::string m_sNavImage;
};

inline ItemSpec Screen(int treeId = -1)
{
    return ItemSpec{ItemSpec::E_SCREEN, true, "", treeId, "", "", ""};
}

inline ItemSpec HiddenScreen()
{
    return ItemSpec{ItemSpec::E_SCREEN, false, "", -1, "", "", ""};
}

inline ItemSpec Opened(const std::string& session, bool visible = false)
{
    return ItemSpec{ItemSpec::E_OPENED_SESSION, visible, session, -1, "", "", ""};
}

// A visible screen offered in the back-jump list.
inline ItemSpec Entry(const std::string& text, const std::string& request, const std::string& image)
{
    return ItemSpec{ItemSpec::E_SCREEN, true, "", -1, text, request, image};
}

inline void Fill(C_NavigationHistory& history, const std::vector<ItemSpec>& items)
{
    for (const ItemSpec& spec : items)
    {
        C_NavHistoryItem* item = spec.m_eKind == ItemSpec::E_OPENED_SESSION
                                     ? new C_NewThreadHistoryItem(spec.m_sSession)
                                     : new C_NavHistoryItem();
        item->Visible = spec.m_bVisible;
        item->TreeId = spec.m_iTreeId;
        item->NavText = spec.m_sNavText;
        item->NavLabel.SetThesauRequest(spec.m_sNavRequest);
        item->NavLabel.SetImageName(spec.m_sNavImage);
        history.AddItem(item);
    }
}

} // namespace velcore_test
