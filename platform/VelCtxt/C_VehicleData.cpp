// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_VehicleData.h>

// Holds the vehicle's open state, commercial name, named values and one data record per ECU name,
// under a mutex that each method here takes for itself.
bool C_VehicleData::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOpen;
}

std::string C_VehicleData::getCommercialName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sCommercialName;
}

bool C_VehicleData::getVehData(const std::string& key, std::string& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mData.find(key);
    // On a miss out is left untouched, so a default set by the caller survives.
    if (it == m_mData.end())
        return false;
    out = it->second;
    return true;
}

C_ECUData& C_VehicleData::getECUData(const C_ECUId& ecuId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new name first gets a null pointer, filled below; the default id has its own record under
    // the empty name.
    auto& slot = m_mEcus[ecuId.GetECUName()];
    if (!slot)
        slot = std::make_unique<C_ECUData>();
    // The caller uses the record after this lock is released; C_ECUData then locks for itself.
    return *slot;
}

void C_VehicleData::setOpen(bool open)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = open;
}

void C_VehicleData::setCommercialName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sCommercialName = name;
}

void C_VehicleData::setVehData(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mData[key] = value;
}
