// SPDX-License-Identifier: BSL-1.0
// A library for the loader tests: two exported entry points, and the error
// mode of the thread that loaded it, as it was during the load.
#include <win32/win32.h>

namespace {

// Initialised while the loader runs this library's start-up code, on the
// loading thread.
const unsigned long g_errorModeAtLoad = GetThreadErrorMode();

} // namespace

extern "C" __attribute__((visibility("default"))) int velcore_fixture_answer()
{
    return 42;
}

extern "C" __attribute__((visibility("default"))) int velcore_fixture_add(int a, int b)
{
    return a + b;
}

extern "C" __attribute__((visibility("default"))) unsigned long velcore_fixture_error_mode_at_load()
{
    return g_errorModeAtLoad;
}
