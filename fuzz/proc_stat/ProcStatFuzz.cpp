// SPDX-License-Identifier: BSL-1.0
// Parses arbitrary /proc/<pid>/stat lines as the process snapshot does.
// Checks: a line is taken exactly when it has a '(' and, after it, a ')'
// followed by at least two characters; the command name is what lies
// between the first '(' and the last ')'; the state is the second
// character after it; the parent, flags and thread fields are the 4th, 9th
// and 20th fields when they are numbers in range.
//
// Input: the line, bytes as they are (NULs included).
#include <win32/procstat_POSIX.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    velwin32::detail::ProcStat stat{"stale", '?', 77, 77, 77};
    const bool parsed = velwin32::detail::ParseProcStat(line, stat);

    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    const bool wellFormed = open != std::string::npos && close != std::string::npos && close > open &&
                            close + 2 < line.size();
    Check(parsed == wellFormed);
    if (!parsed)
        return 0;
    Check(stat.m_sComm == line.substr(open + 1, close - open - 1));
    Check(stat.m_cState == line[close + 2]);

    // The fields after the state, up to a NUL, as words of decimal digits
    // with an optional minus sign; a line made only of such words gives
    // the 4th, the 9th and the 20th field exactly.
    const std::string rest = line.substr(close + 3).c_str();
    std::istringstream words(rest);
    std::vector<std::string> fields;
    std::string word;
    bool numeric = true;
    while (words >> word)
    {
        const std::size_t digits = word[0] == '-' ? 1 : 0;
        numeric = numeric && word.size() > digits && word.size() - digits <= 9 &&
                  word.find_first_not_of("0123456789", digits) == std::string::npos;
        fields.push_back(word);
    }
    const bool plainBlanks = rest.find_first_not_of("0123456789- \t\n\v\f\r") == std::string::npos;
    if (numeric && plainBlanks)
    {
        const DWORD parent = fields.empty() ? 0 : static_cast<DWORD>(std::strtol(fields[0].c_str(), nullptr, 10));
        const DWORD threads = fields.size() < 17 ? 1 : static_cast<DWORD>(std::strtol(fields[16].c_str(), nullptr, 10));
        const unsigned long flags =
            fields.size() < 6 ? 0 : static_cast<unsigned long>(std::strtol(fields[5].c_str(), nullptr, 10));
        Check(stat.m_dwParentPid == parent);
        Check(stat.m_dwThreads == threads);
        Check(stat.m_ulFlags == flags);
    }
    return 0;
}
