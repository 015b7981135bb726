#include <VelNotif/C_ContainerNotificationData.h>

C_ContainerNotificationData::~C_ContainerNotificationData() = default;
