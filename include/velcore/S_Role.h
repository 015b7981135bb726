// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// One entry of the role stack.
/// \ingroup trace
struct VELCORE_API S_Role
{
    /// The role path published for the entry; empty when stacked with an
    /// empty role.
    std::string m_sRole;
    /// The description given when the entry was stacked.
    std::string m_sDescription;
    /// The last function status set for the entry; empty when stacked.
    std::string m_sFunctionStatus;
    /// The name of the session the entry belongs to.
    std::string m_sSession;
    /// True when stacked with a non-empty role: only such entries write
    /// application data and trace records.
    bool m_bPublished = false;
};
