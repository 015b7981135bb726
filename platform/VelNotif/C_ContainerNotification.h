#pragma once
#include <VelNotif/C_ContainerNotificationData.h>

// A notification as delivered to a tag: its sender and its data.
class VELPLATFORM_API C_ContainerNotification
{
public:
    C_ContainerNotification() = default;
    C_ContainerNotification(const std::string& sender, const C_ContainerNotificationData& data)
        : m_sSender(sender), m_oData(data)
    {
    }
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_ContainerNotification();

    const std::string& GetSender() const { return m_sSender; }
    const C_ContainerNotificationData& GetData() const { return m_oData; }

private:
    std::string m_sSender;
    C_ContainerNotificationData m_oData;
};
