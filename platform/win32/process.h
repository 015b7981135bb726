#pragma once
// Processes and handles, waits and exit codes, toolhelp snapshots, shell
// execution and 16-bit task enumeration.
#include <win32/types.h>
