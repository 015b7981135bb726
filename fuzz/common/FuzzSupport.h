// SPDX-License-Identifier: BSL-1.0
#pragma once
// What the fuzz targets share: quiet loggers, scratch files removed at exit,
// inputs cut into fields at line feeds, and reading and reporting helpers.

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace velcore_fuzz {

/// Sends the root logger and every logger made so far to a NullChannel; later
/// loggers take the root's. The messages are still formatted; they only go
/// nowhere.
inline void SilenceLoggers()
{
    Poco::AutoPtr<Poco::NullChannel> channel(new Poco::NullChannel());
    Poco::Logger::root().setChannel(channel);
    Poco::Logger::setChannel("", channel);
}

/// The path <directory>/<target>_fuzz.<pid><suffix>, in /dev/shm where it is
/// writable (the file is rewritten for every input), else in /tmp. The file
/// is removed when the process exits.
inline std::string ScratchFile(const std::string& target, const std::string& suffix)
{
    static std::vector<std::string> files;
    // Registered after files is made, so it runs before files goes away.
    static const bool registered = std::atexit([] {
        for (const std::string& file : files)
            std::remove(file.c_str());
    }) == 0;
    (void)registered;
    static const std::string directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    files.push_back(directory + "/" + target + "_fuzz." + std::to_string(getpid()) + suffix);
    return files.back();
}

/// An input cut at its first line feed.
struct Line
{
    std::string head; ///< up to the first line feed, or the whole input
    std::string rest; ///< after it; empty when there is none
};

/// The input of size bytes at data, cut at its first line feed.
inline Line SplitFirstLine(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    return {input.substr(0, split), split == std::string::npos ? std::string() : input.substr(split + 1)};
}

/// An input "first\nsecond\nrest": cut at its first two line feeds.
struct Fields
{
    std::string first;
    std::string second;
    std::string rest;
};

/// The fields of the input of size bytes at data; none when it holds fewer
/// than two line feeds.
inline std::optional<Fields> SplitFields(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t second = input.find('\n', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    return Fields{input.substr(0, first), input.substr(first + 1, second - first - 1), input.substr(second + 1)};
}

/// The bytes of the file at path; empty when it cannot be read.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Reports a broken expectation and aborts, so that libFuzzer keeps the input.
[[noreturn]] inline void Finding(const char* what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

} // namespace velcore_fuzz
