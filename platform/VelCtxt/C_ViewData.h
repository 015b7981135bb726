#pragma once
#include <VelPlatformExport.h>

#include <string>

// The screen view a pop-up or a banner record belongs to.
class VELPLATFORM_API C_ViewData
{
public:
    C_ViewData() = default;
    explicit C_ViewData(const std::string& name, int windowId = 0) : m_sName(name), m_iWindowID(windowId) {}
    C_ViewData(const C_ViewData&) = default;
    C_ViewData& operator=(const C_ViewData&) = default;
    virtual ~C_ViewData() = default;

    const std::string& getName() const { return m_sName; }
    int getDynData_WindowID() const { return m_iWindowID; }

    void setName(const std::string& name) { m_sName = name; }
    void setDynData_WindowID(int windowId) { m_iWindowID = windowId; }

private:
    std::string m_sName;
    int m_iWindowID = 0;
};
