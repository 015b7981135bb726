// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_ECUData.h>
#include <VelCtxt/C_ECUId.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

/// Data of the vehicle under diagnosis and of its ECUs. Thread-safe.
/// \ingroup platform
class VELPLATFORM_API C_VehicleData
{
public:
    /// A closed vehicle without data.
    C_VehicleData() = default;
    virtual ~C_VehicleData() = default;
    C_VehicleData(const C_VehicleData&) = delete;
    C_VehicleData& operator=(const C_VehicleData&) = delete;

    /// Whether a vehicle is open: identified, its data valid.
    bool isOpen() const;
    /// The vehicle's commercial name, shown in the banner while it is open.
    std::string getCommercialName() const;
    /// True when key exists, with its value in out. A missing key gives false
    /// and leaves out as it was, as a host's context library may: callers
    /// that read several keys into one string clear it before each read.
    bool getVehData(const std::string& key, std::string& out) const;
    /// The data of an ECU; an ECU never seen before gets closed, empty data.
    C_ECUData& getECUData(const C_ECUId& ecuId);

    /// Opens or closes the vehicle.
    void setOpen(bool open);
    /// Replaces the commercial name.
    void setCommercialName(const std::string& name);
    /// Stores value under key ("VIN", "BrandName", "KM", ...).
    void setVehData(const std::string& key, const std::string& value);

private:
    mutable std::mutex m_mutex;
    bool m_bOpen = false;
    std::string m_sCommercialName;
    std::map<std::string, std::string> m_mData;
    std::map<std::string, std::unique_ptr<C_ECUData>> m_mEcus;
};
