// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <cstdint>
#include <string>

/// The definition of an external application that the host may launch, and,
/// in the register of launched applications, one launched instance of it.
/// The process manager reads these public fields and writes the process id.
/// \ingroup platform
class VELPLATFORM_API C_Application
{
public:
    /// Empty texts, process id 0, show mode 0.
    C_Application() = default;
    /// Copies every field.
    C_Application(const C_Application&) = default;
    /// Copies every field.
    C_Application& operator=(const C_Application&) = default;
    virtual ~C_Application() = default;

    std::string m_sName;          ///< 16-bit module name, name given to window searches
    std::string m_sPath;          ///< full path of the executable
    std::string m_sWorkingDir;    ///< working directory of a launch; empty: none
    std::string m_sType;          ///< carried along, never interpreted
    std::string m_sTitle;         ///< prefix of the window title; empty: any window
    bool m_bSeparateVdm = false;  ///< start a 16-bit program in its own virtual DOS machine
    std::uint32_t m_uiProcessId = 0; ///< id of the started process
    int m_iShowMode = 0;          ///< 1: after the start, wait until idle and bring the window forward
};
