// A host in miniature: builds a navigation history over the installed
// library and prints what it holds.
#include <velcore/C_NavigationHistory.h>
#include <velcore/C_NewThreadHistoryItem.h>

#include <VelCtxt/C_GlobalContext.h>

#include <cstdio>

int main()
{
    C_NavigationHistory history;
    history.AddItem(new C_NavHistoryItem());
    history.AddItem(new C_NewThreadHistoryItem("S2"));
    std::printf("items=%u visible=%u\n", history.GetItemCount(), history.GetVisibleItemCount());
    C_GlobalContext global;
    return history.DeleteLastItem(global) ? 0 : 1;
}
