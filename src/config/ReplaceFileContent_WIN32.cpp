#include "config/ReplaceFileContent.h"

#include <Poco/UnicodeConverter.h>

#include <windows.h>

namespace velcore {

bool ReplaceFileContent(const std::string& path, const std::string& content)
{
    std::wstring widePath;
    std::wstring wideTemporary;
    Poco::UnicodeConverter::toUTF16(path, widePath);
    Poco::UnicodeConverter::toUTF16(TemporaryNameBeside(path), wideTemporary);
    HANDLE file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool written = true;
    const char* data = content.data();
    std::size_t left = content.size();
    while (written && left > 0)
    {
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD done = 0;
        written = WriteFile(file, data, chunk, &done, nullptr) != FALSE && done == chunk;
        data += done;
        left -= done;
    }
    if (written)
        written = FlushFileBuffers(file) != FALSE;
    if (!CloseHandle(file))
        written = false;
    if (written &&
        MoveFileExW(wideTemporary.c_str(), widePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(wideTemporary.c_str());
    return false;
}

} // namespace velcore
