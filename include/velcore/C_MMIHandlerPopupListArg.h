// SPDX-License-Identifier: BSL-1.0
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
/// \ingroup mmi
class VELCORE_API C_MMIHandlerPopupListArg : public Poco::EventArgs
{
public:
    /// A list of view with title, sent in the name of session sessionName:
    /// no items, selected item -1.
    C_MMIHandlerPopupListArg(const C_ViewData& view, const std::string& title, const std::string& sessionName);
    /// Copies every field of other, the choice included.
    C_MMIHandlerPopupListArg(const C_MMIHandlerPopupListArg& other);
    /// Copies every field of other, the choice included.
    C_MMIHandlerPopupListArg& operator=(const C_MMIHandlerPopupListArg& other);
    virtual ~C_MMIHandlerPopupListArg();

    /// The view the list belongs to.
    const C_ViewData& getView() const;
    /// The title, a phrase reference of the display layer ("@P88-ENGINE").
    const std::string& getTitle() const;
    /// The name of the session that raises the list.
    const std::string& getSessionName() const;

    /// The texts of the list. The back-jump list holds three an entry,
    /// oldest entry first: the screen's NavText, its NavLabel's thesaurus
    /// request and image name (the newest entry may lack its image name).
    const std::vector<std::string>& getItems() const;
    /// Copies the list.
    void setItems(const std::vector<std::string>& items);

    /// The chosen entry, counted in entries from 0; -1 for no choice.
    int getSelectedItem() const;
    /// Stores the technician's choice: an entry from 0, or -1 for none.
    void setSelectedItem(int item);

private:
    C_ViewData m_oView;
    std::vector<std::string> m_vItems;
    std::string m_sTitle;
    std::string m_sSessionName;
    int m_iSelectedItem;
};
