#pragma once
#include <velcore/VelCoreExport.h>

#include <VelCtxt/C_ViewData.h>

#include <Poco/EventArgs.h>

#include <string>
#include <vector>

/// A pop-up list for the display layer, carried by
/// C_MMIHandler::s_PopupListToMMI. The delegate shows the items and returns
/// when the technician has chosen or dismissed the list; it stores the
/// chosen position with setSelectedItem, or leaves -1 for no choice.
class VELCORE_API C_MMIHandlerPopupListArg : public Poco::EventArgs
{
public:
    /// No items, selected item -1.
    C_MMIHandlerPopupListArg(const C_ViewData& view, const std::string& title, const std::string& sessionName);
    C_MMIHandlerPopupListArg(const C_MMIHandlerPopupListArg& other);
    C_MMIHandlerPopupListArg& operator=(const C_MMIHandlerPopupListArg& other);
    virtual ~C_MMIHandlerPopupListArg();

    const C_ViewData& getView() const;
    const std::string& getTitle() const;
    const std::string& getSessionName() const;

    const std::vector<std::string>& getItems() const;
    /// Copies the list.
    void setItems(const std::vector<std::string>& items);

    int getSelectedItem() const;
    void setSelectedItem(int item);

private:
    C_ViewData m_oView;
    std::vector<std::string> m_vItems;
    std::string m_sTitle;
    std::string m_sSessionName;
    int m_iSelectedItem;
};
