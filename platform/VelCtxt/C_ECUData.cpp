// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_ECUData.h>

// Guards an open state and a key/value map with one mutex per object. The copy constructor locks
// only the source, since no other thread can know the new object yet.
C_ECUData::C_ECUData(const C_ECUData& other)
{
    std::lock_guard<std::mutex> lock(other.m_mutex);
    m_iOpen = other.m_iOpen;
    m_mData = other.m_mData;
}

C_ECUData& C_ECUData::operator=(const C_ECUData& other)
{
    if (this != &other)
    {
        // The copy locks and releases other before this object's mutex is taken, so the two locks
        // do not overlap.
        C_ECUData copy(other);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_iOpen = copy.m_iOpen;
        m_mData.swap(copy.m_mData);
    }
    return *this;
}

int C_ECUData::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iOpen;
}

std::string C_ECUData::getEcuData(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mData.find(key);
    // Using find instead of operator[] keeps a read of an unknown key from adding an entry.
    return it == m_mData.end() ? std::string() : it->second;
}

void C_ECUData::setOpen(int open)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iOpen = open;
}

void C_ECUData::setEcuData(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mData[key] = value;
}
