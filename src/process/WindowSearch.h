// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal to the process manager: the callbacks of its window and 16-bit
// task searches, and the walk over a process snapshot.
#include <velcore/C_ProcessManager.h>

#include "process/ProcessNames.h"

#include <win32/win32.h>

#include <cstdlib>
#include <string>

namespace velcore {
namespace process {

// The class stream of the process manager.
extern const char* const PROCESS_MANAGER_STREAM;

// EnumWindows callback over a tagWNDINFO: selects a window of the record's
// process, by title prefix when the record has a title. Without one it
// takes the first window and keeps its text as the record's title,
// stopping only when that text is not empty (so an empty-titled first
// window gives way to the process's next window).
BOOL CALLBACK EnumProcessWindowsProc(HWND window, LPARAM lParam);

// EnumWindows callback over a tagWNDINFO: selects a window by title prefix
// alone, whatever its process; without a title the first window.
BOOL CALLBACK Enum16BitsWindowsProc(HWND window, LPARAM lParam);

// VDMEnumTaskWOWEx callback over a tagTASKINFO: stops at the task whose
// module name (and file name, when the record has one) match, case
// insensitively.
BOOL WINAPI Check16BitsProcesses(DWORD threadId, WORD hModule16, WORD hTask16, PSZ pszModName, PSZ pszFileName,
                                 LPARAM lParam);

// The text, or "" for null, so that no null pointer reaches a stream or a
// string function.
inline const char* TextOrEmpty(const char* text)
{
    return text ? text : "";
}

// Whether an executable name is the one of the virtual DOS machine.
bool IsVirtualDosMachine(const char* executable);

// Whether the executable name of a snapshot entry is the one of the
// virtual DOS machine: IsVirtualDosMachine of ProcessNames(entry).Executable()
// without converting the name (only ASCII letters fold, and the ANSI form
// of any other character is no ASCII letter either).
bool IsVirtualDosMachine(const PROCESSENTRY32W& entry);

// Walks a process snapshot (processes and threads). visit(entry) returns
// true to stop. False when the snapshot cannot be taken.
template <class Visit>
bool WalkProcessEntries(Visit visit)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(PROCESSENTRY32W);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (visit(static_cast<const PROCESSENTRY32W&>(entry)))
            break;
    CloseHandle(snapshot);
    return true;
}

// WalkProcessEntries with visit(entry, the process's names).
template <class Visit>
bool WalkProcessSnapshot(Visit visit)
{
    return WalkProcessEntries([&](const PROCESSENTRY32W& entry) { return visit(entry, ProcessNames(entry)); });
}

// A private copy of text made with the C library, or null for null.
char* CopyText(const char* text);

// Gives a window record private copies of the title and path, and frees
// whatever strings the record holds when the scope ends (a search may have
// replaced the title meanwhile), on every path.
class WindowRecordCopies
{
public:
    WindowRecordCopies(tagWNDINFO& record, const char* pTitle, const char* pPath);
    ~WindowRecordCopies();
    WindowRecordCopies(const WindowRecordCopies&) = delete;
    WindowRecordCopies& operator=(const WindowRecordCopies&) = delete;

private:
    tagWNDINFO& m_record;
};

// A 16-bit task record holding private copies of its strings, freed with
// it.
class TaskRecord : public tagTASKINFO
{
public:
    TaskRecord(const char* moduleName, const char* fileName, const char* title);
    ~TaskRecord();
    TaskRecord(const TaskRecord&) = delete;
    TaskRecord& operator=(const TaskRecord&) = delete;
};

} // namespace process
} // namespace velcore
