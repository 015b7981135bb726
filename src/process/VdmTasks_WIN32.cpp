#include "process/VdmTasks.h"

#include "process/WindowSearch.h"

#include <DebugStream/DebugStream.h>

namespace velcore {
namespace process {

namespace {

typedef INT(WINAPI* EnumTaskWowExFunction)(DWORD, TASKENUMPROCEX, LPARAM);

// Resolved once, at run time: mingw-w64 ships no 64-bit import library for
// vdmdbg.dll, and only 32-bit Windows hosts 16-bit tasks. A 64-bit process
// never sees a virtual DOS machine, so it does not look (Wine's 64-bit
// vdmdbg.dll even exports the name as a stub that ends the process).
EnumTaskWowExFunction ResolveEnumTaskWowEx()
{
#if defined(_WIN64)
    DebugStream::acqFlux(PROCESS_MANAGER_STREAM)
        << "VDMEnumTaskWOWEx is not available in a 64-bit process: no 16-bit tasks are enumerated.\n";
    return nullptr;
#else
    HMODULE module = LoadLibraryExW(L"vdmdbg.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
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
