// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_ApplicationData.h>
#include <VelCtxt/C_GenericData.h>
#include <VelCtxt/C_SoftwareData.h>
#include <VelCtxt/C_VehicleData.h>

#include <atomic>
#include <cstdint>

/// The application-wide context: vehicle, application and software data,
/// generic data, the application quit flag and the hardware serial number.
/// The host creates one and keeps it for the life of the application.
/// \ingroup platform
class VELPLATFORM_API C_GlobalContext
{
public:
    /// Empty data, no quit asked, hardware serial number 0.
    C_GlobalContext() = default;
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_GlobalContext();
    C_GlobalContext(const C_GlobalContext&) = delete;
    C_GlobalContext& operator=(const C_GlobalContext&) = delete;

    /// The vehicle under diagnosis and its ECUs.
    C_VehicleData& GetVehicleData() { return m_oVehicleData; }
    /// The key/value store and banner records the display layer reads.
    C_ApplicationData& GetApplicationData() { return m_oApplicationData; }
    /// The catalogue of applications and the register of launched ones.
    C_SoftwareData& GetSoftwareData() { return m_oSoftwareData; }
    /// The application-wide text buffers.
    C_GenericData& GetData() { return m_oData; }

    /// Asks the host to end the application.
    void SetAppQuitFlag() { m_bAppQuit = true; }
    /// Whether the application was asked to end.
    bool GetAppQuitFlag() const { return m_bAppQuit; }

    /// The serial number of the station's hardware, for the trace header.
    std::int32_t GetHwSerialNb() const { return m_iHwSerialNb; }
    /// Replaces the hardware serial number.
    void SetHwSerialNb(std::int32_t serial) { m_iHwSerialNb = serial; }

private:
    C_VehicleData m_oVehicleData;
    C_ApplicationData m_oApplicationData;
    C_SoftwareData m_oSoftwareData;
    C_GenericData m_oData;
    std::atomic<bool> m_bAppQuit{false};
    std::atomic<std::int32_t> m_iHwSerialNb{0};
};
