// SPDX-License-Identifier: BSL-1.0
#include <VelNotif/C_ContainerNotificationData.h>

// Destroys the name and value strings; the other members are inline.
C_ContainerNotificationData::~C_ContainerNotificationData() = default;
