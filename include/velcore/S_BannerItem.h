// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// One banner entry: its type (VEHICLE_NAME, VEHICLE_SERIAL, ECU_NAME,
/// PACKAGE_NAME, GLOBAL_TEXTBUFFER, TEXTBUFFER; any other text is kept but
/// gives no text), the type's parameter (a text buffer name or a fallback
/// value) and the host's id (empty for entries read from the configuration).
/// \ingroup screen
struct VELCORE_API S_BannerItem
{
    /// The entry's type, which says how its name and value are computed.
    std::string m_sType;
    /// The type's parameter: a text buffer name, or the value to show when
    /// the contexts give none.
    std::string m_sSource;
    /// The host's id, under which the entry is published; empty: published
    /// under its position.
    std::string m_sId;
};
