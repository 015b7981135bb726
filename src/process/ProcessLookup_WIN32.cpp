// SPDX-License-Identifier: BSL-1.0
#include "process/ProcessLookup.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace velcore {
namespace process {

namespace {

// The full path of the process's image; false when it cannot be read.
bool ImagePath(HANDLE process, std::vector<WCHAR>& path)
{
    for (DWORD capacity = 1024;; capacity = 32768)
    {
        path.assign(capacity, L'\0');
        DWORD size = capacity;
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size))
        {
            path.resize(size);
            return true;
        }
        if (capacity == 32768 || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
    }
}

// The snapshot's entry of a process: its id and its image's file name, cut
// as the entry's field holds it.
void FillEntry(DWORD processId, const std::vector<WCHAR>& path, PROCESSENTRY32W& entry)
{
    std::size_t name = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == L'\\')
            name = i + 1;
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    entry.th32ProcessID = processId;
    const std::size_t length = std::min<std::size_t>(path.size() - name, MAX_PATH - 1);
    std::wmemcpy(entry.szExeFile, path.data() + name, length);
    entry.szExeFile[length] = L'\0';
}

} // namespace

E_ProcessLookup LookUpProcess(DWORD processId, PROCESSENTRY32W& entry)
{
    // The idle process (0) is listed but cannot be opened.
    if (processId == 0)
        return E_ProcessLookup::unknown;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER ? E_ProcessLookup::notListed : E_ProcessLookup::unknown;

    // A process that ended may still be open elsewhere; an id that is not a
    // process's own may still open one (Windows ignores its two low bits).
    std::vector<WCHAR> path;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT && GetProcessId(process) == processId;
    const bool named = running && ImagePath(process, path);
    CloseHandle(process);
    if (!named)
        return E_ProcessLookup::unknown;
    FillEntry(processId, path, entry);
    return E_ProcessLookup::listed;
}

} // namespace process
} // namespace velcore
