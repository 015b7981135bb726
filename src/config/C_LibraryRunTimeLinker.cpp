#include <velcore/C_LibraryRunTimeLinker.h>
#include <velcore/ToWideString.h>

#include <DebugStream/DebugStream.h>

#include <Poco/UnicodeConverter.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

const char* const kSourceStream = ".\\src\\C_LibraryRunTimeLinker";

// Room of the load-failure text, terminator included.
const std::size_t kMessageSize = 100;

// The system text for code (FormatMessageW), as UTF-8.
std::string SystemText(DWORD code)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
                   nullptr);
    std::string utf8;
    if (text)
    {
        Poco::UnicodeConverter::toUTF8(std::wstring(text), utf8);
        LocalFree(text);
    }
    return utf8;
}

// Drops a UTF-8 sequence that a cut left incomplete at the end of text.
void TrimCutSequence(char* text)
{
    std::size_t length = std::strlen(text);
    std::size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    if (lead < 0xC0)
        return;
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length - (start - 1) < needed)
        text[start - 1] = '\0';
}

} // namespace

C_LibraryRunTimeLinker::C_LibraryRunTimeLinker() : m_pLibFileName(nullptr), m_hModule(nullptr) {}

C_LibraryRunTimeLinker::C_LibraryRunTimeLinker(const char* fileName) : C_LibraryRunTimeLinker()
{
    LoadLib(fileName);
}

C_LibraryRunTimeLinker::~C_LibraryRunTimeLinker()
{
    UnloadLib();
}

C_LibraryRunTimeLinker::C_LibraryRunTimeLinker(C_LibraryRunTimeLinker&& other) noexcept
    : m_pLibFileName(std::exchange(other.m_pLibFileName, nullptr)), m_hModule(std::exchange(other.m_hModule, nullptr))
{
}

C_LibraryRunTimeLinker& C_LibraryRunTimeLinker::operator=(C_LibraryRunTimeLinker&& other) noexcept
{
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
    if (IsLibLoaded() || !fileName)
        return false;
    const std::wstring wideName = ToWideString(fileName);
    HMODULE module = LoadLibraryExW(wideName.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
    {
        const DWORD code = GetLastError();
        const std::string systemText = SystemText(code);
        char message[kMessageSize];
        // Cut to fit, never past the buffer.
        _snprintf_s(message, sizeof message, _TRUNCATE, "LoadLibrary(%s) failed Error %d: %s", fileName,
                    static_cast<int>(code), systemText.c_str());
        TrimCutSequence(message);
        // One piece, so that a system text ending in a line feed still
        // gives one line.
        DebugStream::acqFlux(kSourceStream) << std::string("C_LibraryRunTimeLinker::LoadLib: ") + message + "\n";
        return false;
    }
    const std::size_t length = std::strlen(fileName);
    m_pLibFileName = new char[length + 1];
    std::memcpy(m_pLibFileName, fileName, length + 1);
    m_hModule = module;
    return true;
}

void C_LibraryRunTimeLinker::UnloadLib()
{
    if (!m_hModule)
        return;
    FreeLibrary(m_hModule);
    delete[] m_pLibFileName;
    m_pLibFileName = nullptr;
    m_hModule = nullptr;
}

void* C_LibraryRunTimeLinker::CreateLibraryMutex(SECURITY_ATTRIBUTES* attributes, int initialOwner,
                                                 const wchar_t* name)
{
    return CreateMutexW(attributes, initialOwner, name);
}

bool C_LibraryRunTimeLinker::IsLibLoaded() const
{
    return m_hModule != nullptr;
}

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
    const std::size_t copied = length < size ? length : size - 1;
    std::memcpy(destination, name, copied);
    destination[copied] = '\0';
    return copied == length;
}

FARPROC C_LibraryRunTimeLinker::LoadProc(const char* procName) const
{
    if (!m_hModule || !procName)
        return nullptr;
    return GetProcAddress(m_hModule, procName);
}
