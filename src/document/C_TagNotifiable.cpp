// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TagNotifiable.h>

// Keeps a list of notification data: copying duplicates the list, and getNotifs hands out the list
// itself for callers to change.
C_TagNotifiable::C_TagNotifiable() {}

C_TagNotifiable::C_TagNotifiable(const C_TagNotifiable& other) : m_vNotifs(other.m_vNotifs) {}

C_TagNotifiable& C_TagNotifiable::operator=(const C_TagNotifiable& other)
{
    m_vNotifs = other.m_vNotifs;
    return *this;
}

C_TagNotifiable::~C_TagNotifiable() {}

std::vector<C_ContainerNotificationData>& C_TagNotifiable::getNotifs()
{
    return m_vNotifs;
}
