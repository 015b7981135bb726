// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_UserRightsManager.h>

#include <win32/win32.h>

#include "support/PosixOnly.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <shlobj.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
// Whether this process runs as an administrator, by the shell's own
// question rather than the token check the library makes.
bool RunsAsAdministrator()
{
    return IsUserAnAdmin() != FALSE;
}

// The library's answer is compared with a separately obtained one, so the test holds for either
// kind of account.
TEST(UserRightsManager, AdminRightsFollowTheAccount)
{
    EXPECT_EQ(C_UserRightsManager::GetInstance().HasAdminRights(), RunsAsAdministrator());
}
#else
bool RunsAsAdministrator()
{
    return geteuid() == 0;
}

// Runs the question in a child process under the given effective user id;
// the exit status carries the answer (1 admin, 0 not, 2 could not switch).
int AdminRightsAs(uid_t user)
{
    // The switch of user must not leak into the test process, so it happens in a child that ends
    // right after answering.
    const pid_t child = fork();
    if (child == 0)
    {
        if (seteuid(user) != 0)
            _exit(2);
        // _exit skips exit handlers and the flushing of output buffers copied from the parent,
        // which would otherwise print test output twice.
        _exit(C_UserRightsManager::GetInstance().HasAdminRights() ? 1 : 0);
    }
    int status = 0;
    // A failed fork, a failed wait or a child killed by a signal gives -1, which matches neither
    // expected answer.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(UserRightsManager, AdminRightsFollowTheEffectiveUser)
{
    const uid_t nobody = 65534;
    // Switching to another user needs root, so only this branch uses the child process.
    if (geteuid() == 0)
    {
        EXPECT_TRUE(C_UserRightsManager::GetInstance().HasAdminRights());
        // The child inherits the manager that has just answered yes for root, so a 0 here also
        // shows that the answer is taken anew and not remembered.
        EXPECT_EQ(AdminRightsAs(nobody), 0);
        EXPECT_EQ(AdminRightsAs(0), 1);
    }
    else
    {
        // A user outside the administrators group.
        EXPECT_FALSE(C_UserRightsManager::GetInstance().HasAdminRights());
    }
}
#endif

TEST(SecurityLayer, MembershipOfBuiltSids)
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    struct Case
    {
        const char* m_sName;
        SID_IDENTIFIER_AUTHORITY* m_pAuthority;
        // Says how many of the two values below belong to the SID; with a count of 1 the second is
        // passed as 0 and does not count.
        BYTE m_byCount;
        DWORD m_dwFirst;
        DWORD m_dwSecond;
        BOOL m_bMember;
    };
    // The administrators SID is varied one part at a time: without its domain value, then under
    // another authority. Neither may match, so the whole SID has to be compared and not just its
    // last value.
    const Case cases[] = {
        {"administrators", &nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, RunsAsAdministrator()},
#if !defined(_WIN32) // a Windows account is in the users group as a rule; our layer knows administrators only
        {"users", &nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, FALSE},
#endif
        {"administrators rid alone", &nt, 1, DOMAIN_ALIAS_RID_ADMINS, 0, FALSE},
        {"administrators under another authority", &world, 2, SECURITY_BUILTIN_DOMAIN_RID,
         DOMAIN_ALIAS_RID_ADMINS, FALSE},
        {"everyone", &world, 1, SECURITY_WORLD_RID, 0, TRUE},
    };
    for (const Case& c : cases)
    {
        PSID sid = nullptr;
        ASSERT_TRUE(AllocateAndInitializeSid(c.m_pAuthority, c.m_byCount, c.m_dwFirst, c.m_dwSecond, 0, 0, 0, 0, 0,
                                             0, &sid))
            << c.m_sName;
        // 42 is neither TRUE nor FALSE, so a call that succeeds without writing its answer fails
        // the comparison.
        BOOL member = 42;
        EXPECT_TRUE(CheckTokenMembership(nullptr, sid, &member)) << c.m_sName;
        EXPECT_EQ(member, c.m_bMember) << c.m_sName;
        // FreeSid returns null on success.
        EXPECT_EQ(FreeSid(sid), nullptr);
    }
}

TEST(SecurityLayer, BadArgumentsFailWithTheirError)
{
    VELCORE_POSIX_ONLY("these answers to bad arguments are our layer's; Windows accepts 0 sub-authorities, "
                       "gives ERROR_INVALID_SID for 9, and a null authority is undefined there");
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    // A marker that is never dereferenced: the failing calls below must leave it as it is.
    PSID sid = reinterpret_cast<PSID>(0x1);
    // A SID holds 1 to 8 sub-authorities here, so 0 and 9 lie just outside on either side.
    for (BYTE count : {BYTE(0), BYTE(9)})
    {
        // Clearing the error first keeps one left by an earlier call from passing for this call's.
        SetLastError(0);
        EXPECT_FALSE(AllocateAndInitializeSid(&nt, count, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(AllocateAndInitializeSid(nullptr, 1, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    EXPECT_FALSE(AllocateAndInitializeSid(&nt, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(sid, reinterpret_cast<PSID>(0x1));

    // Eight is the largest count accepted. The valid SID replaces the marker, so the next two
    // failures can only come from the token and from the missing result pointer.
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 8, 1, 2, 3, 4, 5, 6, 7, 8, &sid));
    BOOL member = FALSE;
    SetLastError(0);
    EXPECT_FALSE(CheckTokenMembership(reinterpret_cast<HANDLE>(0x10), sid, &member));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(CheckTokenMembership(nullptr, sid, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(CheckTokenMembership(nullptr, nullptr, &member));
    FreeSid(sid);
}

} // namespace
