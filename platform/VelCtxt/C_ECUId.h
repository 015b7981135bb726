#pragma once
#include <VelPlatformExport.h>

#include <string>

// Identifies an ECU of the vehicle by name. The default id has an empty name:
// no current ECU.
class VELPLATFORM_API C_ECUId
{
public:
    C_ECUId() = default;
    explicit C_ECUId(const std::string& name) : m_sName(name) {}
    C_ECUId(const C_ECUId&) = default;
    C_ECUId& operator=(const C_ECUId&) = default;
    virtual ~C_ECUId() = default;

    const std::string& GetECUName() const { return m_sName; }

private:
    std::string m_sName;
};
