#pragma once
#include <velcore/VelCoreExport.h>

#include <VelNotif/C_ContainerNotification.h>
#include <VelNotif/C_ContainerNotificationData.h>

#include <vector>

/// The notifications addressed to a tag.
class VELCORE_API C_TagNotifiable
{
public:
    C_TagNotifiable();
    C_TagNotifiable(const C_TagNotifiable& other);
    C_TagNotifiable& operator=(const C_TagNotifiable& other);
    virtual ~C_TagNotifiable();

    virtual void HandleNotification(C_ContainerNotification* notification) = 0;

    /// The notifications kept for the tag; empty at first.
    std::vector<C_ContainerNotificationData>& getNotifs();

private:
    std::vector<C_ContainerNotificationData> m_vNotifs;
};
