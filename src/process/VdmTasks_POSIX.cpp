// SPDX-License-Identifier: BSL-1.0
#include "process/VdmTasks.h"

namespace velcore {
namespace process {

// The platform layer's VDMEnumTaskWOWEx: no virtual DOS machine exists here.
INT EnumVdmTasks(DWORD processId, TASKENUMPROCEX callback, LPARAM data)
{
    return VDMEnumTaskWOWEx(processId, callback, data);
}

} // namespace process
} // namespace velcore
