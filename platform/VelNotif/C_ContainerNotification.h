// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelNotif/C_ContainerNotificationData.h>

/// A notification as delivered to a tag: its sender and its data.
/// \ingroup platform
class VELPLATFORM_API C_ContainerNotification
{
public:
    /// No sender, empty data.
    C_ContainerNotification() = default;
    /// A notification from sender carrying data.
    C_ContainerNotification(const std::string& sender, const C_ContainerNotificationData& data)
        : m_sSender(sender), m_oData(data)
    {
    }
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_ContainerNotification();

    /// Who sent the notification.
    const std::string& GetSender() const { return m_sSender; }
    /// The name and value the notification carries.
    const C_ContainerNotificationData& GetData() const { return m_oData; }

private:
    std::string m_sSender;
    C_ContainerNotificationData m_oData;
};
