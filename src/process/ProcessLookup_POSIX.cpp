// SPDX-License-Identifier: BSL-1.0
#include "process/ProcessLookup.h"

#include <win32/processlookup_POSIX.h>

namespace velcore {
namespace process {

// The platform reads the entry by the snapshot's own rules.
E_ProcessLookup LookUpProcess(DWORD processId, PROCESSENTRY32W& entry)
{
    switch (velwin32::LookUpProcessEntry(processId, entry))
    {
    case velwin32::E_ProcessLookup::listed:
        return E_ProcessLookup::listed;
    case velwin32::E_ProcessLookup::notListed:
        return E_ProcessLookup::notListed;
    case velwin32::E_ProcessLookup::noSnapshot:
        break;
    }
    // The walk reports that the snapshot cannot be taken.
    return E_ProcessLookup::unknown;
}

} // namespace process
} // namespace velcore
