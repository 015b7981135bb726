// SPDX-License-Identifier: BSL-1.0
// The library's entry point on Windows. On process attach it only turns off
// the thread attach and detach notifications; the static objects are built
// by the runtime before the host's first call.
#include <windows.h>

BOOL APIENTRY DllMain(HMODULE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(module);
    return TRUE;
}
