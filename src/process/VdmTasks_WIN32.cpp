// SPDX-License-Identifier: BSL-1.0
#include "process/VdmTasks.h"

#include "core/NoErrorBoxes.h"
#include "process/WindowSearch.h"

#include <DebugStream/DebugStream.h>

namespace velcore {
namespace process {

namespace {

typedef INT(WINAPI* EnumTaskWowExFunction)(DWORD, TASKENUMPROCEX, LPARAM);

#if !defined(_WIN64)
// Wine's ntdll exports its version; Windows' does not.
bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#endif

// Resolved once, at run time: only 32-bit Windows hosts 16-bit tasks (and
// mingw-w64 ships no 64-bit import library for vdmdbg.dll). A 64-bit process
// never sees a virtual DOS machine, so it does not look. Wine's vdmdbg.dll
// exports the name at both widths but implements none of it: its entry
// raises an exception that ends the process, so under Wine, which has no
// virtual DOS machine either, the entry is resolved but never called.
EnumTaskWowExFunction ResolveEnumTaskWowEx()
{
#if defined(_WIN64)
    DebugStream::acqFlux(PROCESS_MANAGER_STREAM)
        << "VDMEnumTaskWOWEx is not available in a 64-bit process: no 16-bit tasks are enumerated.\n";
    return nullptr;
#else
    HMODULE module = nullptr;
    {
        const velcore::NoErrorBoxes noErrorBoxes;
        module = LoadLibraryExW(L"vdmdbg.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    FARPROC entry = module ? GetProcAddress(module, "VDMEnumTaskWOWEx") : nullptr;
    if (!entry)
    {
        DebugStream::acqFlux(PROCESS_MANAGER_STREAM)
            << "VDMEnumTaskWOWEx is not available (error " << static_cast<unsigned long>(GetLastError())
            << "): no 16-bit tasks are enumerated.\n";
        if (module)
            FreeLibrary(module);
        return nullptr;
    }
    if (UnderWine())
    {
        DebugStream::acqFlux(PROCESS_MANAGER_STREAM)
            << "VDMEnumTaskWOWEx is not implemented under Wine: no 16-bit tasks are enumerated.\n";
        FreeLibrary(module);
        return nullptr;
    }
    return reinterpret_cast<EnumTaskWowExFunction>(reinterpret_cast<void*>(entry));
#endif
}

} // namespace

INT EnumVdmTasks(DWORD processId, TASKENUMPROCEX callback, LPARAM data)
{
    static const EnumTaskWowExFunction enumTaskWowEx = ResolveEnumTaskWowEx();
    return enumTaskWowEx ? enumTaskWowEx(processId, callback, data) : 0;
}

} // namespace process
} // namespace velcore
