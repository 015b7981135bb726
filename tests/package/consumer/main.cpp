// SPDX-License-Identifier: BSL-1.0
// A host in miniature: builds a navigation history over the library and
// prints what it holds, and checks that the library it runs with is the one
// its headers describe.
#include <velcore/C_NavigationHistory.h>
#include <velcore/C_NewThreadHistoryItem.h>
#include <velcore/Version.h>

#include <VelCtxt/C_GlobalContext.h>

// A Windows host's own sockets still work after the library's headers,
// which pull in no winsock.h.
#if defined(_WIN32)
#include <winsock2.h>
#endif

#include <cstdio>
#include <cstring>

int main()
{
#if defined(_WIN32)
    static_cast<void>(sizeof(SOCKET));
#endif
    if (std::strcmp(GetVelcoreVersion(), VELCORE_VERSION_STRING) != 0)
    {
        std::printf("headers %s, library %s\n", VELCORE_VERSION_STRING, GetVelcoreVersion());
        return 1;
    }
    C_NavigationHistory history;
    history.AddItem(new C_NavHistoryItem());
    history.AddItem(new C_NewThreadHistoryItem("S2"));
    std::printf("velcore %s items=%u visible=%u\n", GetVelcoreVersion(), history.GetItemCount(),
                history.GetVisibleItemCount());
    C_GlobalContext global;
    return history.DeleteLastItem(global) ? 0 : 1;
}
