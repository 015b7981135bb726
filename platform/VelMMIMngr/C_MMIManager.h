#pragma once
#include <VelPlatformExport.h>

#include <VelCtxt/C_ViewData.h>

#include <functional>
#include <mutex>
#include <string>

// Buttons of a platform message pop-up; 0 is a single acknowledge button.
enum E_MMI_POPUP_BUTTONS
{
    E_MMI_POPUP_BUTTONS_OK = 0,
    E_MMI_POPUP_BUTTONS_YES_NO = 1
};

// The button that closed a platform pop-up.
enum E_MMI_POPUP_BUTTON
{
    E_MMI_POPUP_BUTTON_NONE = 0,
    E_MMI_POPUP_BUTTON_OK = 1,
    E_MMI_POPUP_BUTTON_YES = 2,
    E_MMI_POPUP_BUTTON_NO = 3
};

// The MMI manager of the platform: shows message pop-ups through the display
// function that the host registers. Thread-safe.
class VELPLATFORM_API C_MMIManager
{
public:
    enum E_MMIWindowStyle
    {
        E_MMI_WINDOW_STYLE_DEFAULT = 0,
        E_MMI_WINDOW_STYLE_MODAL = 3
    };

    using DisplayFunction = std::function<E_MMI_POPUP_BUTTON(
        const C_ViewData& view, const std::string& title, const std::string& message, E_MMI_POPUP_BUTTONS buttons,
        const std::string& sessionName, E_MMIWindowStyle style)>;

    static C_MMIManager& GetInstance();

    // Shows the pop-up through the display function and returns its answer;
    // without a display function, nothing is shown and the answer is NONE.
    E_MMI_POPUP_BUTTON DisplayMessagePopup(const C_ViewData& view, const std::string& title,
                                           const std::string& message, E_MMI_POPUP_BUTTONS buttons,
                                           const std::string& sessionName, E_MMIWindowStyle style);

    // An empty function removes the display.
    void SetDisplayFunction(DisplayFunction display);

    C_MMIManager(const C_MMIManager&) = delete;
    C_MMIManager& operator=(const C_MMIManager&) = delete;

private:
    C_MMIManager() = default;

    mutable std::mutex m_mutex;
    DisplayFunction m_fDisplay;
};
