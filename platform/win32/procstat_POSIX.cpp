// SPDX-License-Identifier: BSL-1.0
#include <win32/procstat_POSIX.h>

#include <cstdlib>

namespace velwin32 {
namespace detail {

bool ParseProcStat(const std::string& line, ProcStat& stat)
{
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= line.size())
        return false;
    stat.m_sComm = line.substr(open + 1, close - open - 1);
    stat.m_cState = line[close + 2];
    stat.m_dwParentPid = 0;
    stat.m_dwThreads = 1;
    stat.m_ulFlags = 0;

    // The fields after the state: 4 ppid ... 9 flags ... 20 num_threads,
    // that is the first, the 6th and the 17th. The line may hold a NUL: c_str() ends it there.
    const char* p = line.c_str() + close + 3;
    for (int field = 4; field <= 20 && *p; ++field)
    {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p)
            break;
        if (field == 4)
            stat.m_dwParentPid = static_cast<DWORD>(value);
        else if (field == 9)
            stat.m_ulFlags = static_cast<unsigned long>(value);
        else if (field == 20)
            stat.m_dwThreads = static_cast<DWORD>(value);
        p = end;
    }
    return true;
}

} // namespace detail
} // namespace velwin32
