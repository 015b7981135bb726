// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_UserRightsManager.h>

#include <win32/win32.h>

// Answers whether the caller has administrator rights, through one shared instance built on first
// use.
C_UserRightsManager& C_UserRightsManager::GetInstance()
{
    static C_UserRightsManager instance;
    return instance;
}

C_UserRightsManager::C_UserRightsManager() = default;

bool C_UserRightsManager::HasAdminRights() const
{
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                  0, 0, &administrators))
        return false;
    BOOL isMember = FALSE;
    // The null token stands for the calling thread's own. The group must be enabled in it, so an
    // unelevated administrator under UAC gets false.
    if (!CheckTokenMembership(nullptr, administrators, &isMember))
        isMember = FALSE;
    FreeSid(administrators);
    return isMember != FALSE;
}
