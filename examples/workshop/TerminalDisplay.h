// SPDX-License-Identifier: BSL-1.0
#pragma once
// The demo's display layer: it subscribes to the library's three events and
// shows the pop-ups in the terminal, their phrase references resolved by the
// thesaurus. Wait pop-ups stay open until the library's release closes
// them, also when the release comes from another thread before the pop-up
// has opened; on the terminal, a cancellable one also closes on Enter.
#include "AnswerSource.h"
#include "Thesaurus.h"

#include <velcore/C_MMIHandlerMessageArg.h>
#include <velcore/C_MMIHandlerPopupListArg.h>
#include <velcore/C_MMIHandlerReleaseMessageArg.h>

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace workshop {

class TerminalDisplay
{
public:
    TerminalDisplay(AnswerSource& answers, const Thesaurus& thesaurus, std::ostream& out);
    ~TerminalDisplay();
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    // A list of the host's own (the jump-to menu), answered like the
    // library's lists: the chosen position, or -1.
    int ChooseFromList(const std::string& situation, const std::string& title,
                       const std::vector<std::string>& entries);

    // A text of the library or the flowchart as the display shows it.
    std::string Render(const std::string& markup) const { return m_rThesaurus.Render(markup, "  | "); }

    // Forgets releases that no wait pop-up took (a wait that the technician
    // cancelled may still be released by its worker).
    void ForgetPendingReleases();

    int PopupCount() const;
    int WaitCount() const;
    // How the last wait pop-up ended and how long it was open, for example
    // "cancelled by the technician after 1004 ms"; empty before any wait.
    std::string LastWait() const;

private:
    void OnMessage(const void* sender, C_MMIHandlerMessageArg& arg);
    void OnPopupList(const void* sender, C_MMIHandlerPopupListArg& arg);
    void OnRelease(const void* sender, C_MMIHandlerReleaseMessageArg& arg);

    void ShowWait(C_MMIHandlerMessageArg& arg);
    static std::string Situation(const C_MMIHandlerMessageArg& arg);

    AnswerSource& m_rAnswers;
    const Thesaurus& m_rThesaurus;
    std::ostream& m_rOut;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<std::string> m_sReleasedViews;
    int m_iPopups = 0;
    int m_iWaits = 0;
    std::string m_sLastWait;
};

} // namespace workshop
