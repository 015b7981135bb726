// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_MMIHandlerPopupListArg.h>

// Carries a list popup request and its answer. View, title and session name are stored at
// construction, the entries follow through setItems, and the choice comes back through
// setSelectedItem. The selection starts at -1, which is no vector index, so it reads as nothing
// chosen.
C_MMIHandlerPopupListArg::C_MMIHandlerPopupListArg(const C_ViewData& view, const std::string& title,
                                                   const std::string& sessionName)
    : m_oView(view), m_sTitle(title), m_sSessionName(sessionName), m_iSelectedItem(-1)
{
}

C_MMIHandlerPopupListArg::C_MMIHandlerPopupListArg(const C_MMIHandlerPopupListArg& other) = default;

C_MMIHandlerPopupListArg& C_MMIHandlerPopupListArg::operator=(const C_MMIHandlerPopupListArg& other) = default;

C_MMIHandlerPopupListArg::~C_MMIHandlerPopupListArg() = default;

const C_ViewData& C_MMIHandlerPopupListArg::getView() const
{
    return m_oView;
}

const std::string& C_MMIHandlerPopupListArg::getTitle() const
{
    return m_sTitle;
}

const std::string& C_MMIHandlerPopupListArg::getSessionName() const
{
    return m_sSessionName;
}

const std::vector<std::string>& C_MMIHandlerPopupListArg::getItems() const
{
    return m_vItems;
}

// Replaces the whole list with a copy and leaves the selection alone: a selected index of 2 stays
// 2 even when the new list has one entry.
void C_MMIHandlerPopupListArg::setItems(const std::vector<std::string>& items)
{
    m_vItems = items;
}

int C_MMIHandlerPopupListArg::getSelectedItem() const
{
    return m_iSelectedItem;
}

// The index is not checked against m_vItems, so check the range before using it on getItems.
void C_MMIHandlerPopupListArg::setSelectedItem(int item)
{
    m_iSelectedItem = item;
}
