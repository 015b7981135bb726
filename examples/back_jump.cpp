// SPDX-License-Identifier: BSL-1.0
// Keeps the navigation history of a technician's walk through four screens
// and decides a back-jump: the library offers the screens that can be
// jumped to, the display layer picks one (here, always the oldest), and the
// host pops the history down to it. A back request on a critical tree is
// refused with a message.
#include <velcore/C_MMIHandler.h>
#include <velcore/C_NavigationHistory.h>
#include <velcore/C_NewThreadHistoryItem.h>

#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_SessionContext.h>
#include <VelSssPrx/C_SessionManagerMediator.h>

#include <Poco/Delegate.h>

#include <cstdio>
#include <string>

namespace {

// The display layer's list pop-up: three texts an entry (screen text,
// thesaurus request, image), oldest first. It answers with an entry.
void ShowList(const void*, C_MMIHandlerPopupListArg& list)
{
    const std::vector<std::string>& texts = list.getItems();
    std::printf("list %s:\n", list.getTitle().c_str());
    for (std::size_t i = 0; i + 1 < texts.size(); i += 3)
        std::printf("  %zu. %s (%s)\n", i / 3, texts[i].c_str(), texts[i + 1].c_str());
    list.setSelectedItem(0);
}

// The display layer's message pop-up: acknowledged at once.
void ShowMessage(const void*, C_MMIHandlerMessageArg& message)
{
    std::printf("message %s: %s\n", message.getTitle().c_str(), message.getMessage().c_str());
    message.setRetButton(C_MMIHandlerMessageArg::E_POPUP_BUTTON_OK);
}

C_NavHistoryItem* Screen(const std::string& text, const std::string& thesaurusRequest)
{
    auto* item = new C_NavHistoryItem();
    item->NavText = text;
    item->NavLabel = C_LabelContentData(thesaurusRequest, "screen.png");
    return item;
}

} // namespace

int main()
{
    C_MMIHandler::s_PopupListToMMI += Poco::delegate(&ShowList);
    C_MMIHandler::s_MessageToMMI += Poco::delegate(&ShowMessage);

    C_GlobalContext global;
    C_SessionContext session("S1");
    C_ViewData view("MAIN");
    C_NavigationHistory history;
    history.AddItem(Screen("Vehicle", "@P10-ENGINE"));
    history.AddItem(Screen("Brakes", "@P11-ENGINE"));
    // A session opened from here that has already ended: nothing to wait for.
    C_SessionManagerMediator::GetInstance().SetSession("S2", C_SessionManagerMediator::E_SESSION_ENDED, "Bleeding", 1);
    history.AddItem(new C_NewThreadHistoryItem("S2"));
    history.AddItem(Screen("Pads", "@P12-ENGINE"));
    history.AddItem(Screen("Measures", "@P13-ENGINE"));
    std::printf("history: %u items, %u visible\n", history.GetItemCount(), history.GetVisibleItemCount());

    C_MMIHandler handler;
    int index = -1;
    if (!handler.onBackJump_try(session, history, view, index, false))
        return 1;
    std::printf("back-jump to history index %d\n", index);
    // The host pops every item after the target.
    while (history.GetItemCount() > static_cast<unsigned int>(index) + 1)
        history.DeleteLastItem(global);
    std::printf("history: %u items, now on '%s'\n", history.GetItemCount(), history.GetLastItem()->NavText.c_str());

    // While the tree is critical, nothing goes back.
    session.SetCurrentTreeCritical(true);
    history.AddItem(Screen("Bleeding valve", "@P14-ENGINE"));
    const bool back = handler.onBack_try(session, history, view);
    std::printf("back on a critical tree: %s\n", back ? "allowed" : "refused");

    C_MMIHandler::s_PopupListToMMI -= Poco::delegate(&ShowList);
    C_MMIHandler::s_MessageToMMI -= Poco::delegate(&ShowMessage);
    return back ? 1 : 0;
}
