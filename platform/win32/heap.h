#pragma once
// Private heaps.
#include <win32/types.h>
