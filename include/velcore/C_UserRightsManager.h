// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

/// Tells whether the user who runs the process holds the machine's
/// administrator rights.
/// \ingroup core
class VELCORE_API C_UserRightsManager
{
public:
    /// Created on first use, destroyed at process exit.
    static C_UserRightsManager& GetInstance();

    /// True when the calling thread's token (or the process's, when the thread
    /// has none) holds the local administrators group, S-1-5-32-544; on POSIX
    /// systems, when the effective user id is 0. False when the group cannot
    /// be built or the membership test fails.
    bool HasAdminRights() const;

protected:
    /// Holds nothing; GetInstance() makes the one instance.
    C_UserRightsManager();
};
