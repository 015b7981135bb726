// SPDX-License-Identifier: BSL-1.0
#include "process/WindowSearch.h"

#include <DebugStream/DebugStream.h>
#include <win32/codepage.h>

#include <Poco/UnicodeConverter.h>

#include <cstring>
#include <string>

namespace velcore {
namespace process {

// Helpers and enumeration callbacks with which the process manager finds a window or a 16-bit
// task. The criteria come in through a record passed as the LPARAM, and the result goes back in
// that same record: a window handle, or a found flag and a thread id. The window callbacks return
// FALSE to end the enumeration, whereas the task callback returns TRUE to end it. Strings held by
// the records come from _strdup, so they are released with free.
const char* const PROCESS_MANAGER_STREAM = ".\\src\\C_ProcessManager";

namespace {

const int WINDOW_TEXT_LENGTH = 100;

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    // compare cuts the count to what text holds, so a text shorter than the prefix is unequal, and
    // an empty prefix matches any text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The wide form of a title prefix: UTF-8 when it is well-formed UTF-8,
// else text of the ANSI code page, as every other narrow text of the
// process manager.
std::wstring WideTitle(const std::string& title)
{
    return velwin32::Utf8ToWide(velwin32::IsUtf8(title) ? title : velwin32::Windows1252ToUtf8(title));
}

} // namespace

char* CopyText(const char* text)
{
    return text ? _strdup(text) : nullptr;
}

bool IsVirtualDosMachine(const char* executable)
{
    return _stricmp(executable, "NTVDM.EXE") == 0;
}

bool IsVirtualDosMachine(const PROCESSENTRY32W& entry)
{
    static const char kName[] = "NTVDM.EXE";
    const WCHAR* name = entry.szExeFile;
    // The bound covers kName's terminator as well: NTVDM.EXE.BAK fails at its tenth character, and
    // a shorter name differs at its own terminator, so nothing behind it is read.
    for (std::size_t i = 0; i < sizeof kName; ++i)
    {
        WCHAR c = name[i];
        if (c >= L'a' && c <= L'z')
            c = static_cast<WCHAR>(c - L'a' + L'A');
        if (c != static_cast<WCHAR>(kName[i]))
            return false;
    }
    return true;
}

WindowRecordCopies::WindowRecordCopies(tagWNDINFO& record, const char* pTitle, const char* pPath) : m_record(record)
{
    m_record.pTitle = CopyText(pTitle);
    m_record.pPath = CopyText(pPath);
}

WindowRecordCopies::~WindowRecordCopies()
{
    std::free(m_record.pTitle);
    std::free(m_record.pPath);
    // The record belongs to the caller and outlives this object, so it must not keep pointers to
    // the freed strings.
    m_record.pTitle = nullptr;
    m_record.pPath = nullptr;
}

TaskRecord::TaskRecord(const char* moduleName, const char* fileName, const char* title)
{
    pModuleName = CopyText(moduleName);
    pFileName = CopyText(fileName);
    pTitle = CopyText(title);
    bFound = false;
    dwThreadId = 0;
}

TaskRecord::~TaskRecord()
{
    std::free(pModuleName);
    std::free(pFileName);
    std::free(pTitle);
}

BOOL CALLBACK EnumProcessWindowsProc(HWND window, LPARAM lParam)
{
    tagWNDINFO* record = reinterpret_cast<tagWNDINFO*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != record->dwProcessId)
        return TRUE;

    wchar_t text[WINDOW_TEXT_LENGTH];
    // If the text cannot be read, the window counts as one with an empty title.
    text[0] = L'\0';
    GetWindowTextW(window, text, WINDOW_TEXT_LENGTH);
    if (record->pTitle)
    {
        if (!StartsWith(text, WideTitle(record->pTitle)))
            return TRUE;
        record->hWnd = window;
        return FALSE;
    }
    record->hWnd = window;
    std::string copy;
    Poco::UnicodeConverter::convert(std::wstring(text), copy);
    // After an empty text the record's title is "" and no longer null. The next window of the
    // process then takes the branch above, where an empty prefix matches, and the search ends
    // there.
    record->pTitle = CopyText(copy.c_str());
    return text[0] == L'\0' ? TRUE : FALSE;
}

BOOL CALLBACK Enum16BitsWindowsProc(HWND window, LPARAM lParam)
{
    tagWNDINFO* record = reinterpret_cast<tagWNDINFO*>(lParam);
    if (!record->pTitle)
    {
        record->hWnd = window;
        return FALSE;
    }
    char text[WINDOW_TEXT_LENGTH];
    text[0] = '\0';
    GetWindowTextA(window, text, WINDOW_TEXT_LENGTH);
    DebugStream& stream = DebugStream::acqFlux(PROCESS_MANAGER_STREAM);
    stream << "Enum16BitsWindowsProc | " << record->pTitle << "=" << text << " ?" << dbgstrm_endl;
    if (std::strncmp(text, record->pTitle, std::strlen(record->pTitle)) == 0)
    {
        stream << "Enum16BitsWindowsProc | Find ! \n";
        record->hWnd = window;
        return FALSE;
    }
    stream << "Enum16BitsWindowsProc | Not find ! \n";
    return TRUE;
}

BOOL WINAPI Check16BitsProcesses(DWORD threadId, WORD, WORD, PSZ pszModName, PSZ pszFileName, LPARAM lParam)
{
    tagTASKINFO* record = reinterpret_cast<tagTASKINFO*>(lParam);
    const char* moduleName = TextOrEmpty(pszModName);
    DebugStream& stream = DebugStream::acqFlux(PROCESS_MANAGER_STREAM);
    stream << "Check16BitsProcesses(module= " << moduleName << ")\n";
    // FALSE lets the enumeration go on, so a record without a module name matches no task.
    if (!record || !record->pModuleName)
        return FALSE;
    if (_stricmp(moduleName, record->pModuleName) != 0)
        return FALSE;
    stream << "Check16BitsProcesses(): Found '" << moduleName << "'\n";
    if (!record->pFileName || _stricmp(record->pFileName, TextOrEmpty(pszFileName)) == 0)
    {
        record->bFound = true;
        record->dwThreadId = threadId;
        return TRUE;
    }
    return FALSE;
}

} // namespace process
} // namespace velcore
