// SPDX-License-Identifier: BSL-1.0
#include <win32/error.h>
#include <win32/security.h>

#include <unistd.h>

#include <cstring>
#include <new>

namespace {

// The layout behind a PSID: revision, authority and sub-authorities.
struct S_Sid
{
    BYTE m_byRevision;
    // Number of entries of m_aSubAuthority in use, 1 to 8; the entries after them stay 0.
    BYTE m_bySubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY m_oAuthority;
    DWORD m_aSubAuthority[SID_MAX_SUB_AUTHORITIES];
};

bool HasAuthority(const S_Sid& sid, const SID_IDENTIFIER_AUTHORITY& authority)
{
    return std::memcmp(sid.m_oAuthority.Value, authority.Value, sizeof authority.Value) == 0;
}

// Matches S-1-5-32-544 (0x20 is 32, 0x220 is 544). The count must be exactly 2, so a longer SID
// that begins the same way does not match.
bool IsAdministratorsSid(const S_Sid& sid)
{
    const SID_IDENTIFIER_AUTHORITY nt = {SECURITY_NT_AUTHORITY};
    return HasAuthority(sid, nt) && sid.m_bySubAuthorityCount == 2 &&
           sid.m_aSubAuthority[0] == SECURITY_BUILTIN_DOMAIN_RID && sid.m_aSubAuthority[1] == DOMAIN_ALIAS_RID_ADMINS;
}

// The count matters here because the world RID is 0, like an unused entry: S-1-1-0-0 holds the
// same array values and differs only in its count.
bool IsEveryoneSid(const S_Sid& sid)
{
    const SID_IDENTIFIER_AUTHORITY world = {SECURITY_WORLD_SID_AUTHORITY};
    return HasAuthority(sid, world) && sid.m_bySubAuthorityCount == 1 && sid.m_aSubAuthority[0] == SECURITY_WORLD_RID;
}

} // namespace

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                              DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2, DWORD nSubAuthority3,
                              DWORD nSubAuthority4, DWORD nSubAuthority5, DWORD nSubAuthority6, DWORD nSubAuthority7,
                              PSID* pSid)
{
    // The upper limit keeps the copy loop below inside the two arrays of eight.
    if (pSid == nullptr || pIdentifierAuthority == nullptr || nSubAuthorityCount == 0 ||
        nSubAuthorityCount > SID_MAX_SUB_AUTHORITIES)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The parentheses zero the whole structure, and nothrow turns a failed allocation into a null
    // pointer that can be reported as a last error.
    S_Sid* sid = new (std::nothrow) S_Sid();
    if (sid == nullptr)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const DWORD subAuthorities[SID_MAX_SUB_AUTHORITIES] = {nSubAuthority0, nSubAuthority1, nSubAuthority2,
                                                           nSubAuthority3, nSubAuthority4, nSubAuthority5,
                                                           nSubAuthority6, nSubAuthority7};
    sid->m_byRevision = 1;
    sid->m_bySubAuthorityCount = nSubAuthorityCount;
    sid->m_oAuthority = *pIdentifierAuthority;
    // Arguments beyond the count are ignored: with a count of 2, only nSubAuthority0 and
    // nSubAuthority1 are stored.
    for (BYTE i = 0; i < nSubAuthorityCount; ++i)
        sid->m_aSubAuthority[i] = subAuthorities[i];
    *pSid = sid;
    return TRUE;
}

BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember)
{
    if (TokenHandle != nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (SidToCheck == nullptr || IsMember == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const S_Sid& sid = *static_cast<const S_Sid*>(SidToCheck);
    // A SID that is neither of the two known ones is no error: the call succeeds and IsMember
    // receives FALSE.
    if (IsAdministratorsSid(sid))
        *IsMember = ::geteuid() == 0 ? TRUE : FALSE;
    else
        *IsMember = IsEveryoneSid(sid) ? TRUE : FALSE;
    return TRUE;
}

PVOID FreeSid(PSID pSid)
{
    // The cast back gives delete the real type, which it needs; a null pointer is accepted and
    // does nothing.
    delete static_cast<S_Sid*>(pSid);
    return nullptr;
}
