#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// One banner entry: its type (VEHICLE_NAME, VEHICLE_SERIAL, ECU_NAME,
/// PACKAGE_NAME, GLOBAL_TEXTBUFFER, TEXTBUFFER; any other text is kept but
/// gives no text), the type's parameter (a text buffer name or a fallback
/// value) and the host's id (empty for entries read from the configuration).
struct VELCORE_API S_BannerItem
{
    std::string m_sType;
    std::string m_sSource;
    std::string m_sId;
};
