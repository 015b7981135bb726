// SPDX-License-Identifier: BSL-1.0
#include <VelNotif/C_ContainerNotification.h>

// Destroys the sender and the data; the other members are inline.
C_ContainerNotification::~C_ContainerNotification() = default;
