// SPDX-License-Identifier: BSL-1.0
#pragma once
// Security identifiers and administrator group membership. A SID is built
// from an identifier authority and up to eight sub-authorities. On POSIX
// systems membership of the local administrators group (S-1-5-32-544) means
// an effective user id of 0, and every caller belongs to Everyone (S-1-1-0).
#include <win32/types.h>

typedef BOOL* PBOOL;
typedef void* PSID;

typedef struct _SID_IDENTIFIER_AUTHORITY
{
    BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;

#define SECURITY_NULL_SID_AUTHORITY {0, 0, 0, 0, 0, 0}
#define SECURITY_WORLD_SID_AUTHORITY {0, 0, 0, 0, 0, 1}
#define SECURITY_NT_AUTHORITY {0, 0, 0, 0, 0, 5}

#define SECURITY_WORLD_RID 0x00000000u
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020u
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220u
#define DOMAIN_ALIAS_RID_USERS 0x00000221u

#define SID_MAX_SUB_AUTHORITIES 8

// Builds a SID from the authority and the first nSubAuthorityCount
// sub-authorities (1 to 8); FreeSid releases it. FALSE, with last error
// ERROR_INVALID_PARAMETER, for a null authority or result pointer or a
// count outside 1..8.
VELPLATFORM_API BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority,
                                              BYTE nSubAuthorityCount, DWORD nSubAuthority0,
                                              DWORD nSubAuthority1, DWORD nSubAuthority2, DWORD nSubAuthority3,
                                              DWORD nSubAuthority4, DWORD nSubAuthority5, DWORD nSubAuthority6,
                                              DWORD nSubAuthority7, PSID* pSid);

// Whether the caller's token holds SidToCheck. Only the caller's own token
// exists here, so TokenHandle must be null (else FALSE, ERROR_INVALID_HANDLE);
// a null SID or result pointer gives FALSE, ERROR_INVALID_PARAMETER.
VELPLATFORM_API BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember);

// Releases a SID that AllocateAndInitializeSid built; returns null.
VELPLATFORM_API PVOID FreeSid(PSID pSid);
