// SPDX-License-Identifier: BSL-1.0
#include "config/ReplaceFileContent.h"

#include <Poco/Process.h>

#include <atomic>
#include <cctype>

namespace velcore {

namespace {

const char* const kMarker = ".velcore.";
const char* const kSuffix = ".tmp";

// Reads the decimal digits of text from position at, up to the first other
// character; false when there is none or the number does not fit.
bool ReadNumber(const std::string& text, std::size_t& at, unsigned long& number)
{
    const std::size_t start = at;
    number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
    {
        if (at - start >= 18)
            return false;
        number = number * 10 + static_cast<unsigned long>(text[at] - '0');
        ++at;
    }
    return at > start;
}

} // namespace

std::string TemporaryNameBeside(const std::string& path)
{
    static std::atomic<unsigned long> s_ulCounter{0};
    return path + kMarker + std::to_string(Poco::Process::id()) + "." + std::to_string(++s_ulCounter) + kSuffix;
}

bool IsTemporaryOf(const std::string& name, const std::string& base, unsigned long& pid)
{
    const std::string prefix = base + kMarker;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::size_t at = prefix.size();
    unsigned long counter = 0;
    if (!ReadNumber(name, at, pid) || at >= name.size() || name[at] != '.')
        return false;
    ++at;
    return ReadNumber(name, at, counter) && name.compare(at, std::string::npos, kSuffix) == 0;
}

} // namespace velcore
