#include <VelNotif/C_ContainerNotification.h>

C_ContainerNotification::~C_ContainerNotification() = default;
