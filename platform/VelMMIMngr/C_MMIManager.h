// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <VelCtxt/C_ViewData.h>

#include <functional>
#include <mutex>
#include <string>

/// @file
/// The platform's MMI manager and the buttons of its pop-ups.

/// Buttons of a platform message pop-up; 0 is a single acknowledge button.
/// \ingroup platform
enum E_MMI_POPUP_BUTTONS
{
    E_MMI_POPUP_BUTTONS_OK = 0,    ///< a single acknowledge button
    E_MMI_POPUP_BUTTONS_YES_NO = 1 ///< a question answered yes or no
};

/// The button that closed a platform pop-up.
/// \ingroup platform
enum E_MMI_POPUP_BUTTON
{
    E_MMI_POPUP_BUTTON_NONE = 0, ///< no answer: nothing was shown
    E_MMI_POPUP_BUTTON_OK = 1,   ///< acknowledged
    E_MMI_POPUP_BUTTON_YES = 2,  ///< answered yes
    E_MMI_POPUP_BUTTON_NO = 3    ///< answered no
};

/// The MMI manager of the platform: shows message pop-ups through the display
/// function that the host registers. Thread-safe. The check manager tells
/// the technician through it that an operation or a tag was refused.
/// \ingroup platform
class VELPLATFORM_API C_MMIManager
{
public:
    /// The window style of a pop-up.
    enum E_MMIWindowStyle
    {
        E_MMI_WINDOW_STYLE_DEFAULT = 0, ///< the display layer's default window
        E_MMI_WINDOW_STYLE_MODAL = 3    ///< a modal window, the style the library asks for
    };

    /// The host's display: shows the pop-up, returns once it has closed, and
    /// gives the button that closed it.
    using DisplayFunction = std::function<E_MMI_POPUP_BUTTON(
        const C_ViewData& view, const std::string& title, const std::string& message, E_MMI_POPUP_BUTTONS buttons,
        const std::string& sessionName, E_MMIWindowStyle style)>;

    /// The process's one manager, without a display function at first.
    static C_MMIManager& GetInstance();

    /// Shows the pop-up through the display function and returns its answer;
    /// without a display function, nothing is shown and the answer is NONE.
    /// The display function runs outside the manager's lock.
    E_MMI_POPUP_BUTTON DisplayMessagePopup(const C_ViewData& view, const std::string& title,
                                           const std::string& message, E_MMI_POPUP_BUTTONS buttons,
                                           const std::string& sessionName, E_MMIWindowStyle style);

    /// Replaces the display function; an empty function removes the display.
    void SetDisplayFunction(DisplayFunction display);

    C_MMIManager(const C_MMIManager&) = delete;
    C_MMIManager& operator=(const C_MMIManager&) = delete;

private:
    C_MMIManager() = default;

    mutable std::mutex m_mutex;
    DisplayFunction m_fDisplay;
};
