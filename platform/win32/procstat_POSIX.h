// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: reading a line of /proc/<pid>/stat.
#include <win32/types.h>

#include <string>

namespace velwin32 {
namespace detail {

// What a process snapshot takes from a stat line.
struct ProcStat
{
    std::string m_sComm;     // the command name, between the brackets
    char m_cState;           // R, S, D, Z, X, ...
    DWORD m_dwParentPid;     // field 4; 0 when missing
    DWORD m_dwThreads;       // field 20; 1 when missing
    unsigned long m_ulFlags; // field 9, the kernel's flags of the task; 0 when missing
};

// Parses "pid (comm) state ppid ... num_threads ...". comm runs from the
// first '(' to the last ')', as it may itself hold spaces and brackets.
// False, with stat unspecified, when the line has no comm or no state after
// it. A field that is missing or not a number keeps its default, as do the
// ones after it.
bool ParseProcStat(const std::string& line, ProcStat& stat);

} // namespace detail
} // namespace velwin32
