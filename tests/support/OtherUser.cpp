// SPDX-License-Identifier: BSL-1.0
#include "support/OtherUser.h"

#if !defined(_WIN32)
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velcore_test {

// Forks a child that gives up root's ids, runs body there and hands its result back as the exit
// status.
bool CanBecomeOtherUsers()
{
    return ::geteuid() == 0;
}

int RunAsUser(uid_t user, gid_t group, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        // Groups first: after setuid to an ordinary user the process may no longer change them.
        if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
            ::_exit(255);
        ::_exit(body() & 0x7f);
    }
    int status = 0;
    // 255 marks a failed id change; body's result is masked to 0..127, so 200 comes back as 72.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace velcore_test
#endif
