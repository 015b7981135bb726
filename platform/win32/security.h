#pragma once
// Security identifiers and administrator group membership.
#include <win32/types.h>
