#include "process/VdmTasks.h"

#include "process/WindowSearch.h"

#include <DebugStream/DebugStream.h>

namespace velcore {
namespace process {

namespace {

typedef INT(WINAPI* EnumTaskWowExFunction)(DWORD, TASKENUMPROCEX, LPARAM);

// Resolved once: vdmdbg.dll exists only where Windows hosts 16-bit tasks,
// and mingw-w64 ships no 64-bit import library for it.
EnumTaskWowExFunction ResolveEnumTaskWowEx()
{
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
}

} // namespace

INT EnumVdmTasks(DWORD processId, TASKENUMPROCEX callback, LPARAM data)
{
    static const EnumTaskWowExFunction enumTaskWowEx = ResolveEnumTaskWowEx();
    return enumTaskWowEx ? enumTaskWowEx(processId, callback, data) : 0;
}

} // namespace process
} // namespace velcore
