#pragma once
#include <VelCtxt/C_ECUData.h>
#include <VelCtxt/C_ECUId.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

// Data of the vehicle under diagnosis and of its ECUs. Thread-safe.
class VELPLATFORM_API C_VehicleData
{
public:
    C_VehicleData() = default;
    virtual ~C_VehicleData() = default;
    C_VehicleData(const C_VehicleData&) = delete;
    C_VehicleData& operator=(const C_VehicleData&) = delete;

    bool isOpen() const;
    std::string getCommercialName() const;
    // True when key exists, with its value in out. A missing key gives false
    // and leaves out as it was, as a host's context library may: callers
    // that read several keys into one string clear it before each read.
    bool getVehData(const std::string& key, std::string& out) const;
    // The data of an ECU; an ECU never seen before gets closed, empty data.
    C_ECUData& getECUData(const C_ECUId& ecuId);

    void setOpen(bool open);
    void setCommercialName(const std::string& name);
    void setVehData(const std::string& key, const std::string& value);

private:
    mutable std::mutex m_mutex;
    bool m_bOpen = false;
    std::string m_sCommercialName;
    std::map<std::string, std::string> m_mData;
    std::map<std::string, std::unique_ptr<C_ECUData>> m_mEcus;
};
