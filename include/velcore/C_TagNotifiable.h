// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <VelNotif/C_ContainerNotification.h>
#include <VelNotif/C_ContainerNotificationData.h>

#include <vector>

/// The notifications addressed to a tag.
/// \ingroup document
class VELCORE_API C_TagNotifiable
{
public:
    /// No notification kept.
    C_TagNotifiable();
    /// Copies the kept notifications.
    C_TagNotifiable(const C_TagNotifiable& other);
    /// Copies the kept notifications.
    C_TagNotifiable& operator=(const C_TagNotifiable& other);
    virtual ~C_TagNotifiable();

    /// Takes a notification delivered to the tag; the caller keeps
    /// ownership of notification.
    virtual void HandleNotification(C_ContainerNotification* notification) = 0;

    /// The notifications kept for the tag; empty at first.
    std::vector<C_ContainerNotificationData>& getNotifs();

private:
    std::vector<C_ContainerNotificationData> m_vNotifs;
};
