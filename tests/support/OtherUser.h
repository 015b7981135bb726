// SPDX-License-Identifier: BSL-1.0
#pragma once
// Runs code as a user other than root, for tests of what the system lets a
// caller do. The users and the group are bare numeric ids that no account
// has, so nothing is created and nothing is left behind. POSIX only.
#if !defined(_WIN32)
#include <functional>
#include <sys/types.h>

namespace velcore_test {

constexpr uid_t kUserA = 61001;
constexpr uid_t kUserB = 61002;
constexpr gid_t kSharedGroup = 61000;

// Whether this process may take other users' ids (it runs as root).
bool CanBecomeOtherUsers();

// Runs body in a child process as user, with group as its group and only
// supplementary group, and returns body's result; -1 when the child could
// not take those ids or did not end normally.
int RunAsUser(uid_t user, gid_t group, const std::function<int()>& body);

} // namespace velcore_test
#endif
