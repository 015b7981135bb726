#pragma once
// Top-level windows, their text, visibility and the foreground, over X11.
#include <win32/types.h>
