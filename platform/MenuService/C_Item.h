// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <cstdint>
#include <string>

namespace MenuService {

/// The record of a chosen jump-to entry, handed to the menu service, which
/// takes it over. The jump-to handler fills the id, the label, the file name
/// and the kind; the other fields keep their initial values for the service.
/// \ingroup platform
class VELPLATFORM_API C_Item
{
public:
    /// Kinds of entry.
    enum
    {
        KIND_NONE = 0,           ///< the kind of a new record
        KIND_IN_FLOWCHART = 1,   ///< leads to a column and line of the current flowchart
        KIND_OTHER_FLOWCHART = 2 ///< leads to the flowchart named by the file name
    };

    /// Empty texts, kind KIND_NONE, position -1, enabled, visible, user
    /// data 0.
    C_Item();
    /// Copies every field.
    C_Item(const C_Item& other);
    /// Copies every field.
    C_Item& operator=(const C_Item& other);
    virtual ~C_Item();

    /// The jump-to entry's id.
    const std::string& GetId() const { return m_sId; }
    /// Replaces the id.
    void SetId(const std::string& id) { m_sId = id; }
    /// The text of the entry.
    const std::string& GetLabel() const { return m_sLabel; }
    /// Replaces the text of the entry.
    void SetLabel(const std::string& label) { m_sLabel = label; }
    /// The destination flowchart's file; empty for a place in the current one.
    const std::string& GetFileName() const { return m_sFileName; }
    /// Replaces the file name.
    void SetFileName(const std::string& fileName) { m_sFileName = fileName; }
    /// KIND_IN_FLOWCHART or KIND_OTHER_FLOWCHART for a chosen entry.
    int GetItemKind() const { return m_iItemKind; }
    /// Replaces the kind.
    void SetItemKind(int kind) { m_iItemKind = kind; }

    /// The service's own data; -1, true, true and 0 at first. The entry's
    /// position in the service's menu.
    int GetPosition() const { return m_iPosition; }
    /// Replaces the position.
    void SetPosition(int position) { m_iPosition = position; }
    /// Whether the service's menu lets the entry be chosen.
    bool IsEnabled() const { return m_bEnabled; }
    /// Enables or disables the entry in the service's menu.
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    /// Whether the service's menu shows the entry.
    bool IsVisible() const { return m_bVisible; }
    /// Shows or hides the entry in the service's menu.
    void SetVisible(bool visible) { m_bVisible = visible; }
    /// A value of the service's own.
    std::uint32_t GetUserData() const { return m_uiUserData; }
    /// Replaces the service's value.
    void SetUserData(std::uint32_t data) { m_uiUserData = data; }

private:
    std::string m_sId;
    std::string m_sLabel;
    std::string m_sFileName;
    int m_iItemKind;
    int m_iPosition;
    bool m_bEnabled;
    bool m_bVisible;
    std::uint32_t m_uiUserData;
};

} // namespace MenuService
