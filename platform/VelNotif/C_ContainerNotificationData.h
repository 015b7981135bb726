#pragma once
#include <VelPlatformExport.h>

#include <string>

// One notification addressed to a tag: a name and a value.
class VELPLATFORM_API C_ContainerNotificationData
{
public:
    C_ContainerNotificationData() = default;
    C_ContainerNotificationData(const std::string& name, const std::string& value) : m_sName(name), m_sValue(value) {}
    C_ContainerNotificationData(const C_ContainerNotificationData&) = default;
    C_ContainerNotificationData& operator=(const C_ContainerNotificationData&) = default;
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_ContainerNotificationData();

    const std::string& GetName() const { return m_sName; }
    const std::string& GetValue() const { return m_sValue; }

    bool operator==(const C_ContainerNotificationData& other) const
    {
        return m_sName == other.m_sName && m_sValue == other.m_sValue;
    }

private:
    std::string m_sName;
    std::string m_sValue;
};
