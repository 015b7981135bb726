// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// One entry of the category stack.
/// \ingroup trace
struct VELCORE_API S_Category
{
    /// The category path published for the entry.
    std::string m_sCategory;
    /// The entry's descriptions joined with "$".
    std::string m_sDescription;
    /// The name of the session the entry belongs to.
    std::string m_sSession;
    /// True when stacked with at least one type.
    bool m_bPublished = false;
};
