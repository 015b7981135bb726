// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_MMIHandlerMessageArg.h>

// Carries one popup request and its answer. The view, texts, buttons, session name and style are
// stored at construction and have getters but no setters, so only assigning another object changes
// them. The answer travels back through the returned button: setRetButton stores it and
// getRetButton reads it. That button starts as E_POPUP_BUTTON_CANCEL, so a request that nobody
// answers reads as cancelled.
C_MMIHandlerMessageArg::C_MMIHandlerMessageArg(const C_ViewData& view, const std::string& title,
                                               const std::string& message, E_POPUP_BUTTONS buttons,
                                               const std::string& sessionName, E_POPUP_STYLE style)
    : m_oView(view),
      m_sTitle(title),
      m_sMessage(message),
      m_eButtons(buttons),
      m_sSessionName(sessionName),
      m_ePopupStyle(style),
      m_eRetButton(E_POPUP_BUTTON_CANCEL)
{
}

C_MMIHandlerMessageArg::C_MMIHandlerMessageArg(const C_MMIHandlerMessageArg& other) = default;

C_MMIHandlerMessageArg& C_MMIHandlerMessageArg::operator=(const C_MMIHandlerMessageArg& other) = default;

C_MMIHandlerMessageArg::~C_MMIHandlerMessageArg() = default;

// The reference points into this object and is valid only while the object lives.
const C_ViewData& C_MMIHandlerMessageArg::getView() const
{
    return m_oView;
}

const std::string& C_MMIHandlerMessageArg::getTitle() const
{
    return m_sTitle;
}

const std::string& C_MMIHandlerMessageArg::getMessage() const
{
    return m_sMessage;
}

C_MMIHandlerMessageArg::E_POPUP_BUTTONS C_MMIHandlerMessageArg::getButtons()
{
    return m_eButtons;
}

const std::string& C_MMIHandlerMessageArg::getSessionName() const
{
    return m_sSessionName;
}

VELCORE_CONST_RETURN_BEGIN
const C_MMIHandlerMessageArg::E_POPUP_STYLE C_MMIHandlerMessageArg::getPopupStyle() const
{
    return m_ePopupStyle;
}
VELCORE_CONST_RETURN_END

C_MMIHandlerMessageArg::E_POPUP_BUTTON C_MMIHandlerMessageArg::getRetButton()
{
    return m_eRetButton;
}

// Stores the value as given; the last call wins, and matching it to getButtons is left to the
// caller.
void C_MMIHandlerMessageArg::setRetButton(E_POPUP_BUTTON button)
{
    m_eRetButton = button;
}
