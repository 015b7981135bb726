// SPDX-License-Identifier: BSL-1.0
#include "StandardStreams.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/NumberParser.h>
#include <Poco/Path.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace velcore_tool {

// Moves bytes between the standard streams, named files and strings. MaxInput gives the cap that
// the standard input readers count against; a named file is read without one. Output collects in
// std::cout and its loss is found by FinishStandardOutput, which must therefore run after the last
// write. ScratchFolder holds files for as long as the object lives.
std::size_t MaxInput(const OptionValues& options)
{
    auto it = options.find("max-input");
    if (it == options.end())
        return kDefaultMaxInput;
    std::string digits = it->second;
    unsigned shift = 0;
    if (!digits.empty())
    {
        const char unit = digits.back();
        // The unit becomes a shift: "512K" leaves the digits 512 and a shift of 10, which gives
        // 524288.
        shift = unit == 'K' || unit == 'k' ? 10 : unit == 'M' || unit == 'm' ? 20 : unit == 'G' || unit == 'g' ? 30 : 0;
        if (shift != 0)
            digits.pop_back();
    }
    Poco::UInt64 value = 0;
    // The digit test also refuses signs and spaces. The limit is shifted right instead of value
    // left, so that overflow is found before it happens: with a 64-bit size_t and G, the largest
    // value accepted is 2^34 - 1.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        !Poco::NumberParser::tryParseUnsigned64(digits, value) || value == 0 ||
        value > (std::numeric_limits<std::size_t>::max() >> shift))
        throw ToolError("--max-input needs a number of bytes such as 1048576, 512K or 1G, not '" + it->second + "'",
                        true);
    return static_cast<std::size_t>(value) << shift;
}

namespace {

// On Windows the standard streams are text streams: they write each "\n" as
// "\r\n", read "\r\n" as "\n" and end the input at a Ctrl-Z. Where the
// tool passes bytes, they pass unchanged.
void BinaryMode(FILE* stream)
{
#if defined(_WIN32)
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
#else
    static_cast<void>(stream);
#endif
}

} // namespace

std::string ReadStandardInput(std::size_t maxBytes)
{
    BinaryMode(stdin);
    std::string bytes;
    char buffer[65536];
    for (;;)
    {
        std::cin.read(buffer, sizeof buffer);
        const std::size_t got = static_cast<std::size_t>(std::cin.gcount());
        // bytes never holds more than maxBytes, so this subtraction cannot wrap, while a sum of
        // the sizes could.
        if (got > maxBytes - bytes.size())
            throw ToolError("standard input holds more than " + std::to_string(maxBytes) +
                            " bytes (--max-input raises the limit)");
        // A short last block sets the stream's fail state but still delivers got bytes, so they
        // are added before the state is tested.
        bytes.append(buffer, got);
        if (!std::cin)
            break;
    }
    if (std::cin.bad())
        throw ToolError("cannot read standard input");
    return bytes;
}

bool ReadStandardInputLine(std::string& line, std::size_t maxBytes, std::size_t& used)
{
    line.clear();
    std::streambuf* in = std::cin.rdbuf();
    for (;;)
    {
        const auto c = in->sbumpc();
        // A last line without a line feed is still returned; the next call then gives false.
        if (c == std::char_traits<char>::eof())
            return !line.empty();
        // used runs on across calls and counts line ends too, so the cap holds for the whole input
        // and not for each line.
        if (++used > maxBytes)
            throw ToolError("standard input holds more than " + std::to_string(maxBytes) +
                            " bytes (--max-input raises the limit)");
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::filesystem::path FilePath(const std::string& name)
{
    return std::filesystem::u8path(name);
}

std::string ReadFileOrStandardInput(const std::string& file, std::size_t maxBytes)
{
    if (IsStandardStream(file))
        return ReadStandardInput(maxBytes);
    std::ifstream in(FilePath(file), std::ios::binary);
    if (!in)
        throw ToolError("cannot read " + file + ": " + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ToolError("cannot read " + file);
    return bytes;
}

void WriteStandardOutput(const std::string& bytes)
{
    // Text written earlier must leave before the mode changes, or Windows would write its line
    // ends untranslated.
    std::cout.flush();
    BinaryMode(stdout);
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ScratchFolder::ScratchFolder() : m_sPath(MakePrivateFolder(Poco::Path(Poco::Path::temp(), "velcore-").toString()))
{
}

ScratchFolder::~ScratchFolder()
{
    // An exception that left a destructor would end the program.
    try
    {
        Poco::File(m_sPath).remove(true);
    }
    catch (const Poco::Exception&)
    {
        // Left behind in the temporary folder; nothing else to do.
    }
}

std::string ScratchFolder::File(const std::string& name) const
{
    return Poco::Path(Poco::Path(m_sPath + "/"), name).toString();
}

void FinishStandardOutput()
{
    // Cleared first, so that an error from an earlier call is not given as the reason.
    errno = 0;
    std::cout.flush();
    if (std::fflush(stdout) != 0 || !std::cout)
    {
        const int error = errno;
        // Makes the stream usable again, since the exception now carries the failure.
        std::cout.clear();
        throw ToolError(std::string("cannot write standard output") + (error ? std::string(": ") + std::strerror(error) : ""));
    }
}

} // namespace velcore_tool
