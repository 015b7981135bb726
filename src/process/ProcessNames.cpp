// SPDX-License-Identifier: BSL-1.0
#include "process/ProcessNames.h"

#include <win32/codepage.h>
#include <win32/startname.h>

namespace velcore {
namespace process {

namespace {

// Both names of a snapshot entry are converted once, at construction, to Windows-1252 text cut to
// MAX_PATH - 1 characters. Is then compares against these stored copies, so a name given to it
// must be in that code page too.
std::string AnsiName(const WCHAR* name)
{
    std::string ansi = velwin32::WideToWindows1252(name);
    if (ansi.size() >= MAX_PATH)
        ansi.resize(MAX_PATH - 1);
    return ansi;
}

} // namespace

ProcessNames::ProcessNames(const PROCESSENTRY32W& entry)
    : m_sExecutable(AnsiName(entry.szExeFile)), m_sStartName(AnsiName(velwin32::ProcessStartName(entry)))
{
}

bool ProcessNames::Is(const char* name) const
{
    return _stricmp(m_sExecutable.c_str(), name) == 0 || _stricmp(m_sStartName.c_str(), name) == 0;
}

} // namespace process
} // namespace velcore
