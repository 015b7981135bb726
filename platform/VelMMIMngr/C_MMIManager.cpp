// SPDX-License-Identifier: BSL-1.0
#include <VelMMIMngr/C_MMIManager.h>

// Passes message pop-ups to one replaceable display function held by a single process-wide
// instance. The mutex guards just that function, not the display of a pop-up.
C_MMIManager& C_MMIManager::GetInstance()
{
    static C_MMIManager instance;
    return instance;
}

E_MMI_POPUP_BUTTON C_MMIManager::DisplayMessagePopup(const C_ViewData& view, const std::string& title,
                                                     const std::string& message, E_MMI_POPUP_BUTTONS buttons,
                                                     const std::string& sessionName, E_MMIWindowStyle style)
{
    // The call goes through a copy made under the lock, so a display function can itself call
    // SetDisplayFunction or open another pop-up without deadlocking on the non-recursive mutex.
    DisplayFunction display;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        display = m_fDisplay;
    }
    if (!display)
        return E_MMI_POPUP_BUTTON_NONE;
    return display(view, title, message, buttons, sessionName, style);
}

void C_MMIManager::SetDisplayFunction(DisplayFunction display)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fDisplay = std::move(display);
}
