// SPDX-License-Identifier: BSL-1.0
#pragma once
// The tool's standard streams: input read with a cap, "-" as a file
// argument, and output whose failure is an error.
#include "ToolCommand.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace velcore_tool {

// The most that is read from standard input unless --max-input says more.
constexpr std::size_t kDefaultMaxInput = std::size_t(64) << 20;

// --max-input as a number of bytes: digits with an optional K, M or G
// (binary multiples); the default without the option.
std::size_t MaxInput(const OptionValues& options);

// The rest of standard input, byte for byte; a ToolError when it holds more
// than maxBytes.
std::string ReadStandardInput(std::size_t maxBytes);

// The next line of standard input without its line end, counting against
// the bytes read; false at the end of the input. A ToolError when the
// line would pass maxBytes.
bool ReadStandardInputLine(std::string& line, std::size_t maxBytes, std::size_t& used);

// Reads file, or standard input for "-", whole; a ToolError when it cannot
// be read or standard input holds more than maxBytes.
std::string ReadFileOrStandardInput(const std::string& file, std::size_t maxBytes);

// A file name of the tool (UTF-8, as every argument) as a path for the C++
// file streams, which would read a narrow name in the ANSI code page on
// Windows; on Linux the bytes stay as they are.
std::filesystem::path FilePath(const std::string& name);

// Whether a file argument names a standard stream.
inline bool IsStandardStream(const std::string& file)
{
    return file == "-";
}

// Writes bytes to standard output as they are.
void WriteStandardOutput(const std::string& bytes);

// A new folder that only this user may enter, removed with its content when
// the object goes: where a standard stream given as "-" becomes a file for
// the library, which reads and writes files by name.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The path of name inside the folder.
    std::string File(const std::string& name) const;

private:
    std::string m_sPath;
};

// Makes a new folder for this user only, named prefix and six random
// characters, and returns its path (StandardStreams_POSIX.cpp,
// StandardStreams_WIN32.cpp).
std::string MakePrivateFolder(const std::string& prefix);

// Makes writes to a closed pipe fail instead of ending the tool
// (StandardStreams_POSIX.cpp, StandardStreams_WIN32.cpp), so the failure is
// reported like any other.
void KeepBrokenPipesFromEndingTheTool();

// Flushes standard output; a ToolError when anything written to it was
// lost (a full disk, a closed pipe).
void FinishStandardOutput();

} // namespace velcore_tool
