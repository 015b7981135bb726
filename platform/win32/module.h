#pragma once
// Dynamic library loading and named mutexes.
#include <win32/types.h>
