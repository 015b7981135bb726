// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <VelCtxt/C_ViewData.h>

#include <Poco/EventArgs.h>

#include <string>

/// A message pop-up for the display layer, carried by
/// C_MMIHandler::s_MessageToMMI. The delegate shows it, returns once it has
/// closed and stores the technician's answer with setRetButton: 1 for
/// declined or cancelled (also the value before any answer), another value
/// otherwise. A wait pop-up (buttons 1 or 5) is also closed by a release
/// event of the same view, raised from another thread.
/// \ingroup mmi
class VELCORE_API C_MMIHandlerMessageArg : public Poco::EventArgs
{
public:
    /// The buttons the pop-up offers.
    enum E_POPUP_BUTTONS
    {
        E_POPUP_BUTTONS_OK = 0,          ///< a single acknowledge button
        E_POPUP_BUTTONS_WAIT_CANCEL = 1, ///< wait pop-up that the technician may cancel
        E_POPUP_BUTTONS_YES_NO = 2,      ///< a question: confirm or decline
        E_POPUP_BUTTONS_WAIT = 5         ///< wait pop-up without a cancel button
    };

    /// The look of the pop-up.
    enum E_POPUP_STYLE
    {
        E_POPUP_STYLE_DEFAULT = 1 ///< the style of every pop-up the library raises
    };

    /// The technician's answer.
    enum E_POPUP_BUTTON
    {
        E_POPUP_BUTTON_CANCEL = 1, ///< declined, cancelled, or not answered
        E_POPUP_BUTTON_OK = 2,     ///< confirmed or acknowledged
        E_POPUP_BUTTON_RELEASED = 3 ///< a wait pop-up closed by a release
    };

    /// A pop-up of view with title, message and buttons, sent in the name
    /// of session sessionName; the returned button starts at
    /// E_POPUP_BUTTON_CANCEL.
    C_MMIHandlerMessageArg(const C_ViewData& view, const std::string& title, const std::string& message,
                           E_POPUP_BUTTONS buttons, const std::string& sessionName, E_POPUP_STYLE style);
    /// Copies every field of other, the answer included.
    C_MMIHandlerMessageArg(const C_MMIHandlerMessageArg& other);
    /// Copies every field of other, the answer included.
    C_MMIHandlerMessageArg& operator=(const C_MMIHandlerMessageArg& other);
    virtual ~C_MMIHandlerMessageArg();

    /// The view the pop-up belongs to.
    const C_ViewData& getView() const;
    /// The title, a phrase reference of the display layer ("@P31-ENGINE").
    const std::string& getTitle() const;
    /// The message: phrase references and display-layer markup, in which a
    /// backslash is an ordinary character ("@P72-ENGINE@\n" holds no line
    /// feed).
    const std::string& getMessage() const;
    /// The buttons to offer.
    E_POPUP_BUTTONS getButtons();
    /// The name of the session that raises the pop-up.
    const std::string& getSessionName() const;
    VELCORE_CONST_RETURN_BEGIN
    /// The pop-up's style; always E_POPUP_STYLE_DEFAULT from the library.
    const E_POPUP_STYLE getPopupStyle() const;
    VELCORE_CONST_RETURN_END

    /// The technician's answer, as the delegate stored it.
    E_POPUP_BUTTON getRetButton();
    /// Stores the technician's answer: E_POPUP_BUTTON_CANCEL for declined or
    /// cancelled, another value otherwise.
    void setRetButton(E_POPUP_BUTTON button);

private:
    C_ViewData m_oView;
    std::string m_sTitle;
    std::string m_sMessage;
    E_POPUP_BUTTONS m_eButtons;
    std::string m_sSessionName;
    E_POPUP_STYLE m_ePopupStyle;
    E_POPUP_BUTTON m_eRetButton;
};
