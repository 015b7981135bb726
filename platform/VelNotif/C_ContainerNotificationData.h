// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <string>

/// One notification addressed to a tag: a name and a value. Tags keep these
/// in C_TagNotifiable::getNotifs().
/// \ingroup platform
class VELPLATFORM_API C_ContainerNotificationData
{
public:
    /// An empty name and value.
    C_ContainerNotificationData() = default;
    /// The notification name carrying value.
    C_ContainerNotificationData(const std::string& name, const std::string& value) : m_sName(name), m_sValue(value) {}
    /// Copies the name and the value.
    C_ContainerNotificationData(const C_ContainerNotificationData&) = default;
    /// Copies the name and the value.
    C_ContainerNotificationData& operator=(const C_ContainerNotificationData&) = default;
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_ContainerNotificationData();

    /// What the notification is about.
    const std::string& GetName() const { return m_sName; }
    /// The notification's value.
    const std::string& GetValue() const { return m_sValue; }

    /// True when the names and the values are equal.
    bool operator==(const C_ContainerNotificationData& other) const
    {
        return m_sName == other.m_sName && m_sValue == other.m_sValue;
    }

private:
    std::string m_sName;
    std::string m_sValue;
};
