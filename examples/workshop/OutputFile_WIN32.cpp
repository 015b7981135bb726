// SPDX-License-Identifier: BSL-1.0
#include "OutputFile.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <Poco/Random.h>
#include <Poco/UnicodeConverter.h>

#include <stdexcept>

namespace workshop {
namespace output_file {

namespace {

// The caller passes the error code in, because work done after a failed call can change the
// thread's last error. Failure("cannot create x", 5) reads "cannot create x (Windows error 5)".
std::runtime_error Failure(const std::string& what, DWORD error)
{
    return std::runtime_error(what + " (Windows error " + std::to_string(error) + ")");
}

// Paths in this program are UTF-8, while the W functions take UTF-16; every path goes through here
// before it reaches Windows.
std::wstring Wide(const std::string& utf8)
{
    std::wstring wide;
    Poco::UnicodeConverter::convert(utf8, wide);
    return wide;
}

// A stream buffer over a file handle it owns.
class HandleBuffer : public OutputBuffer
{
public:
    // The handle must be open and valid, and nobody else may close it afterwards.
    explicit HandleBuffer(HANDLE handle) : m_hFile(handle) {}
    ~HandleBuffer() override
    {
        // The flush has to happen here, before the handle closes: once this destructor is done,
        // the base class can no longer reach this WriteSome.
        Flush();
        ::CloseHandle(m_hFile);
    }

protected:
    std::size_t WriteSome(const char* bytes, std::size_t size) override
    {
        DWORD written = 0;
        // Zero stands for failure; otherwise the result is the count that Windows reports as
        // written.
        if (!::WriteFile(m_hFile, bytes, static_cast<DWORD>(size), &written, nullptr))
            return 0;
        return written;
    }

private:
    HANDLE m_hFile;
};

} // namespace

std::string MakePrivateFolder(const std::string& prefix)
{
    // The user's temporary folder lets only its user in; a folder made in
    // it inherits that.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    Poco::Random random;
    random.seed();
    // Only a name that is already taken leads to another attempt; any other error, such as a
    // missing parent folder, throws at once.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = prefix;
        // sizeof counts the closing null as well, so 37 - 1 leaves 36 letters with indexes 0 to
        // 35, and six draws give 36^6, about 2.2 billion names.
        for (int i = 0; i < 6; ++i)
            name += letters[random.next(sizeof letters - 1)];
        // Creating is also the test for existence, in one step, so a returned name is a folder
        // that this very call made.
        if (::CreateDirectoryW(Wide(name).c_str(), nullptr))
            return name;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS)
            throw Failure("cannot make a folder " + name, error);
    }
    throw std::runtime_error("cannot make a new folder " + prefix + "XXXXXX: every name tried exists");
}

void MakeFolder(const std::string& path)
{
    const std::wstring wide = Wide(path);
    if (::CreateDirectoryW(wide.c_str(), nullptr))
        return;
    // Saved before the attributes are queried, since that call sets an error code of its own.
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // The same error comes when a plain file has the name, so only the directory attribute proves
    // that the folder can be used.
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return;
    throw Failure("cannot make the folder " + path, error);
}

std::unique_ptr<std::streambuf> CreateNew(const std::string& path)
{
    const std::wstring wide = Wide(path);
    // For a symbolic link this gives the attributes of the link itself, not of its target. A
    // missing parent folder passes this stage and is reported by CreateFileW below.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
    {
        // Tested before the directory attribute, because a link to a folder carries both.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            throw std::runtime_error(path + " is a symbolic link: refusing to write through it");
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            throw std::runtime_error(path + " exists and is not a regular file: not replaced");
        // A file that vanished since the query is as good as deleted, so that error is let
        // through.
        if (!::DeleteFileW(wide.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
            throw Failure("cannot replace " + path, ::GetLastError());
    }
    else if (::GetLastError() != ERROR_FILE_NOT_FOUND && ::GetLastError() != ERROR_PATH_NOT_FOUND)
        throw Failure("cannot examine " + path, ::GetLastError());

    // CREATE_NEW fails on any name that exists, a link included: nothing is
    // followed.
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
    if (file == INVALID_HANDLE_VALUE)
    {
        const DWORD error = ::GetLastError();
        // Another process took the name after the check or deletion above; its file is left
        // untouched.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            throw std::runtime_error(path + " appeared while it was being created: not written");
        throw Failure("cannot create " + path, error);
    }
    return std::make_unique<HandleBuffer>(file);
}

} // namespace output_file
} // namespace workshop
