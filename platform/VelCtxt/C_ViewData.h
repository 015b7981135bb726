// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <string>

/// The screen view a pop-up or a banner record belongs to.
/// \ingroup platform
class VELPLATFORM_API C_ViewData
{
public:
    /// A view without name, window 0.
    C_ViewData() = default;
    /// The view named name, shown in window windowId.
    explicit C_ViewData(const std::string& name, int windowId = 0) : m_sName(name), m_iWindowID(windowId) {}
    /// Copies the name and the window.
    C_ViewData(const C_ViewData&) = default;
    /// Copies the name and the window.
    C_ViewData& operator=(const C_ViewData&) = default;
    virtual ~C_ViewData() = default;

    /// The view's name, such as "MAIN"; banner records are kept by it.
    const std::string& getName() const { return m_sName; }
    /// The display layer's window that shows the view.
    int getDynData_WindowID() const { return m_iWindowID; }

    /// Renames the view.
    void setName(const std::string& name) { m_sName = name; }
    /// Replaces the window.
    void setDynData_WindowID(int windowId) { m_iWindowID = windowId; }

private:
    std::string m_sName;
    int m_iWindowID = 0;
};
