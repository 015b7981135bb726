#pragma once
#include <VelCtxt/C_ApplicationData.h>
#include <VelCtxt/C_GenericData.h>
#include <VelCtxt/C_SoftwareData.h>
#include <VelCtxt/C_VehicleData.h>

#include <atomic>
#include <cstdint>

// The application-wide context: vehicle, application and software data,
// generic data, the application quit flag and the hardware serial number.
class VELPLATFORM_API C_GlobalContext
{
public:
    C_GlobalContext() = default;
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_GlobalContext();
    C_GlobalContext(const C_GlobalContext&) = delete;
    C_GlobalContext& operator=(const C_GlobalContext&) = delete;

    C_VehicleData& GetVehicleData() { return m_oVehicleData; }
    C_ApplicationData& GetApplicationData() { return m_oApplicationData; }
    C_SoftwareData& GetSoftwareData() { return m_oSoftwareData; }
    C_GenericData& GetData() { return m_oData; }

    // Asks the host to end the application.
    void SetAppQuitFlag() { m_bAppQuit = true; }
    bool GetAppQuitFlag() const { return m_bAppQuit; }

    std::int32_t GetHwSerialNb() const { return m_iHwSerialNb; }
    void SetHwSerialNb(std::int32_t serial) { m_iHwSerialNb = serial; }

private:
    C_VehicleData m_oVehicleData;
    C_ApplicationData m_oApplicationData;
    C_SoftwareData m_oSoftwareData;
    C_GenericData m_oData;
    std::atomic<bool> m_bAppQuit{false};
    std::atomic<std::int32_t> m_iHwSerialNb{0};
};
