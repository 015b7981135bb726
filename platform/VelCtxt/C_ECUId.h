// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <string>

/// Identifies an ECU of the vehicle by name. The default id has an empty name:
/// no current ECU.
/// \ingroup platform
class VELPLATFORM_API C_ECUId
{
public:
    /// No ECU: an empty name.
    C_ECUId() = default;
    /// The ECU named name.
    explicit C_ECUId(const std::string& name) : m_sName(name) {}
    /// Copies the name.
    C_ECUId(const C_ECUId&) = default;
    /// Copies the name.
    C_ECUId& operator=(const C_ECUId&) = default;
    virtual ~C_ECUId() = default;

    /// The ECU's name; empty for no ECU.
    const std::string& GetECUName() const { return m_sName; }

private:
    std::string m_sName;
};
