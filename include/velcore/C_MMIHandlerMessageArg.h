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
class VELCORE_API C_MMIHandlerMessageArg : public Poco::EventArgs
{
public:
    enum E_POPUP_BUTTONS
    {
        E_POPUP_BUTTONS_OK = 0,          ///< a single acknowledge button
        E_POPUP_BUTTONS_WAIT_CANCEL = 1, ///< wait pop-up that the technician may cancel
        E_POPUP_BUTTONS_YES_NO = 2,      ///< a question: confirm or decline
        E_POPUP_BUTTONS_WAIT = 5         ///< wait pop-up without a cancel button
    };

    enum E_POPUP_STYLE
    {
        E_POPUP_STYLE_DEFAULT = 1 ///< the style of every pop-up the library raises
    };

    enum E_POPUP_BUTTON
    {
        E_POPUP_BUTTON_CANCEL = 1, ///< declined, cancelled, or not answered
        E_POPUP_BUTTON_OK = 2,     ///< confirmed or acknowledged
        E_POPUP_BUTTON_RELEASED = 3 ///< a wait pop-up closed by a release
    };

    /// The returned button starts at E_POPUP_BUTTON_CANCEL.
    C_MMIHandlerMessageArg(const C_ViewData& view, const std::string& title, const std::string& message,
                           E_POPUP_BUTTONS buttons, const std::string& sessionName, E_POPUP_STYLE style);
    C_MMIHandlerMessageArg(const C_MMIHandlerMessageArg& other);
    C_MMIHandlerMessageArg& operator=(const C_MMIHandlerMessageArg& other);
    virtual ~C_MMIHandlerMessageArg();

    const C_ViewData& getView() const;
    const std::string& getTitle() const;
    const std::string& getMessage() const;
    E_POPUP_BUTTONS getButtons();
    const std::string& getSessionName() const;
    VELCORE_CONST_RETURN_BEGIN
    const E_POPUP_STYLE getPopupStyle() const;
    VELCORE_CONST_RETURN_END

    E_POPUP_BUTTON getRetButton();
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
