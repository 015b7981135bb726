// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_LibraryRunTimeLinker.h>
#include <velcore/ToWideString.h>

#include "core/NoErrorBoxes.h"

#include <DebugStream/DebugStream.h>
#include <win32/codepage.h>
#include <win32/win32.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

const char* const kSourceStream = ".\\src\\C_LibraryRunTimeLinker";

// Room of the load-failure text, terminator included.
const std::size_t kMessageSize = 100;

// The system text for code (FormatMessageW), in the code page of the file
// name beside it, so that the line holds one encoding.
std::string SystemText(DWORD code)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of &text below and the LocalFree. It stays null when there is no text
    // for the code, and the result is then empty.
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
                   nullptr);
    std::string ansi;
    if (text)
    {
        ansi = velwin32::WideToWindows1252(text);
        LocalFree(text);
    }
    return ansi;
}

} // namespace

C_LibraryRunTimeLinker::C_LibraryRunTimeLinker() : m_pLibFileName(nullptr), m_hModule(nullptr) {}

C_LibraryRunTimeLinker::C_LibraryRunTimeLinker(const char* fileName) : C_LibraryRunTimeLinker()
{
    // A constructor has no result, so a failed load shows only through IsLibLoaded().
    LoadLib(fileName);
}

C_LibraryRunTimeLinker::~C_LibraryRunTimeLinker()
{
    UnloadLib();
}

// The source is left with two null pointers, so its destructor unloads nothing and the library has
// one owner.
C_LibraryRunTimeLinker::C_LibraryRunTimeLinker(C_LibraryRunTimeLinker&& other) noexcept
    : m_pLibFileName(std::exchange(other.m_pLibFileName, nullptr)), m_hModule(std::exchange(other.m_hModule, nullptr))
{
}

C_LibraryRunTimeLinker& C_LibraryRunTimeLinker::operator=(C_LibraryRunTimeLinker&& other) noexcept
{
    // Without this test a self-move would unload the library it is meant to keep.
    if (this != &other)
    {
        UnloadLib();
        m_pLibFileName = std::exchange(other.m_pLibFileName, nullptr);
        m_hModule = std::exchange(other.m_hModule, nullptr);
    }
    return *this;
}

bool C_LibraryRunTimeLinker::LoadLib(const char* fileName)
{
    // One object holds one library: a second load is refused until UnloadLib() is called.
    if (IsLibLoaded() || !fileName)
        return false;
    const std::wstring wideName = ToWideString(fileName);
    HMODULE module = nullptr;
    DWORD code = 0;
    {
        const velcore::NoErrorBoxes noErrorBoxes;
        module = LoadLibraryExW(wideName.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        // Read inside the block, before the destructor of noErrorBoxes runs, since calls made
        // there could replace the thread's last error.
        code = GetLastError();
    }
    if (!module)
    {
        const std::string systemText = SystemText(code);
        char message[kMessageSize];
        // Cut to fit, never past the buffer; one byte a character.
        _snprintf_s(message, sizeof message, _TRUNCATE, "LoadLibrary(%s) failed Error %d: %s", fileName,
                    static_cast<int>(code), systemText.c_str());
        // One piece, so that a system text ending in a line feed still
        // gives one line.
        DebugStream::acqFlux(kSourceStream) << std::string("C_LibraryRunTimeLinker::LoadLib: ") + message + "\n";
        return false;
    }
    const std::size_t length = std::strlen(fileName);
    // A copy of its own, so the caller's string need not outlive the call. The extra byte holds
    // the terminator, and UnloadLib frees the array.
    m_pLibFileName = new char[length + 1];
    std::memcpy(m_pLibFileName, fileName, length + 1);
    m_hModule = module;
    return true;
}

void C_LibraryRunTimeLinker::UnloadLib()
{
    // The module handle decides whether there is anything to free, which makes repeated calls
    // harmless. Function pointers obtained from LoadProc must not be used after the library is
    // unloaded.
    if (!m_hModule)
        return;
    FreeLibrary(m_hModule);
    delete[] m_pLibFileName;
    m_pLibFileName = nullptr;
    m_hModule = nullptr;
}

// Uses no state of the object and keeps no record of the handle, so the caller has to close it.
// The result is null when the mutex cannot be created.
void* C_LibraryRunTimeLinker::CreateLibraryMutex(SECURITY_ATTRIBUTES* attributes, int initialOwner,
                                                 const wchar_t* name)
{
    return CreateMutexW(attributes, initialOwner, name);
}

bool C_LibraryRunTimeLinker::IsLibLoaded() const
{
    return m_hModule != nullptr;
}

// The caller must provide room for the whole name and its terminator, as no size is passed.
// Without a library the result is an empty string.
void C_LibraryRunTimeLinker::GetLibFileName(char* destination) const
{
    if (!destination)
        return;
    const char* name = m_pLibFileName ? m_pLibFileName : "";
    std::memcpy(destination, name, std::strlen(name) + 1);
}

bool C_LibraryRunTimeLinker::GetLibFileName(char* destination, std::size_t size) const
{
    if (!destination || size == 0)
        return false;
    const char* name = m_pLibFileName ? m_pLibFileName : "";
    const std::size_t length = std::strlen(name);
    // One byte is reserved for the terminator. For "abc.dll" (7 characters) a size of 8 copies all
    // 7 and returns true; a size of 5 copies "abc." and returns false.
    const std::size_t copied = length < size ? length : size - 1;
    std::memcpy(destination, name, copied);
    destination[copied] = '\0';
    return copied == length;
}

// Null means no library, no name or no such export. The name must match the export's case.
FARPROC C_LibraryRunTimeLinker::LoadProc(const char* procName) const
{
    if (!m_hModule || !procName)
        return nullptr;
    return GetProcAddress(m_hModule, procName);
}
