// SPDX-License-Identifier: BSL-1.0
#pragma once
// Skips the rest of a test on Windows, with the reason, where the behaviour
// under test exists on POSIX systems only (a hook of our POSIX layer,
// permission bits, a /proc file, ...).
#include <gtest/gtest.h>

#if defined(_WIN32)
#define VELCORE_POSIX_ONLY(reason) GTEST_SKIP() << "POSIX only: " << reason
#else
#define VELCORE_POSIX_ONLY(reason) static_cast<void>(0)
#endif
