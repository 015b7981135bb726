#pragma once
#include <VelPlatformExport.h>

#include <cstdint>
#include <string>

namespace MenuService {

// The record of a chosen jump-to entry, handed to the menu service, which
// takes it over. The jump-to handler fills the id, the label, the file name
// and the kind; the other fields keep their initial values for the service.
class VELPLATFORM_API C_Item
{
public:
    // Kinds of entry.
    enum
    {
        KIND_NONE = 0,
        KIND_IN_FLOWCHART = 1, // leads to a column and line of the current flowchart
        KIND_OTHER_FLOWCHART = 2 // leads to the flowchart named by the file name
    };

    C_Item();
    C_Item(const C_Item& other);
    C_Item& operator=(const C_Item& other);
    virtual ~C_Item();

    const std::string& GetId() const { return m_sId; }
    void SetId(const std::string& id) { m_sId = id; }
    const std::string& GetLabel() const { return m_sLabel; }
    void SetLabel(const std::string& label) { m_sLabel = label; }
    const std::string& GetFileName() const { return m_sFileName; }
    void SetFileName(const std::string& fileName) { m_sFileName = fileName; }
    int GetItemKind() const { return m_iItemKind; }
    void SetItemKind(int kind) { m_iItemKind = kind; }

    // The service's own data; -1, true, true and 0 at first.
    int GetPosition() const { return m_iPosition; }
    void SetPosition(int position) { m_iPosition = position; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    std::uint32_t GetUserData() const { return m_uiUserData; }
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
