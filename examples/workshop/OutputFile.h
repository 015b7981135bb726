// SPDX-License-Identifier: BSL-1.0
#pragma once
// The operating system's side of OutputFolder: folders and exclusively
// created files (OutputFile_POSIX.cpp, OutputFile_WIN32.cpp). Every
// function throws std::runtime_error with the reason on failure.
#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>

namespace workshop {
namespace output_file {

// A buffered stream buffer whose bytes go out through WriteSome; the halves
// derive one over their kind of file handle.
class OutputBuffer : public std::streambuf
{
public:
    OutputBuffer() { setp(m_acBuffer, m_acBuffer + sizeof m_acBuffer); }

protected:
    // Writes at least one of size bytes; returns how many, 0 on failure.
    virtual std::size_t WriteSome(const char* bytes, std::size_t size) = 0;
    // Writes out what is buffered; false on a write failure. The derived
    // destructor calls it before it closes its handle.
    bool Flush();

    int_type overflow(int_type c) override;
    int sync() override { return Flush() ? 0 : -1; }

private:
    char m_acBuffer[4096];
};

// Makes a new folder, for this user only, named prefix followed by six
// random characters; returns its path.
std::string MakePrivateFolder(const std::string& prefix);
// Makes the folder path (for this user only) unless it exists as a folder.
void MakeFolder(const std::string& path);
// Creates path as a new, empty regular file. A regular file of that name is
// removed first; a symbolic link or any other kind of file is refused. The
// creation itself fails rather than follow or reuse anything that appears
// under the name meanwhile.
std::unique_ptr<std::streambuf> CreateNew(const std::string& path);

} // namespace output_file
} // namespace workshop
