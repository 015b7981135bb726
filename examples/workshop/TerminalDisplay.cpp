// SPDX-License-Identifier: BSL-1.0
#include "TerminalDisplay.h"

#include "DisplayWords.h"

#include <velcore/C_MMIHandler.h>

#include <Poco/Delegate.h>
#include <Poco/NumberParser.h>

#include <Poco/String.h>

#include <chrono>
#include <thread>

namespace workshop {

namespace {

// A wait that no release ends within this time is given up (answer 1), so
// that an unattended run can never hang.
constexpr std::chrono::seconds kWaitLimit{60};

// How often a wait on the terminal looks for a key.
constexpr std::chrono::milliseconds kKeyPoll{50};

// The number is not checked. In this file 2 answers yes, ok or a released wait; 1 answers no or a
// wait that ended without its release.
C_MMIHandlerMessageArg::E_POPUP_BUTTON Button(int value)
{
    return static_cast<C_MMIHandlerMessageArg::E_POPUP_BUTTON>(value);
}

bool IsYes(const std::string& answer)
{
    const std::string word = Poco::toLower(answer);
    return word == "yes" || word == "y";
}

// The words for no are listed too, because IsYes alone cannot tell a no from a mistyped answer.
const AnswerSource::S_Expected kYesOrNo{[](const std::string& answer) {
                                            const std::string word = Poco::toLower(answer);
                                            return IsYes(word) || word == "no" || word == "n";
                                        },
                                        "answer yes or no"};
const AnswerSource::S_Expected kOk{[](const std::string& answer) { return Poco::toLower(answer) == "ok"; },
                                   "answer ok"};

bool IsNone(const std::string& answer)
{
    return Poco::toLower(answer) == "none";
}

// A position from 0 to count - 1, or "none".
AnswerSource::S_Expected Position(std::size_t count)
{
    // count is captured by value, so the test stays valid after this function returns. With count
    // 3, "0" to "2" and "none" pass, while "3" and "-1" fail. With count 0 only "none" passes, and
    // the hint avoids count - 1, which would wrap around.
    return {[count](const std::string& answer) {
                int position = -1;
                return IsNone(answer) ||
                       (Poco::NumberParser::tryParse(answer, position) && position >= 0 &&
                        static_cast<std::size_t>(position) < count);
            },
            count == 0 ? "answer none: the list is empty"
                       : "answer a position from 0 to " + std::to_string(count - 1) + ", or none"};
}

} // namespace

// Only references are kept, so answers, thesaurus and out must outlive this object. The events are
// static members of the library's class and hold a pointer to this object until the destructor
// takes it back.
TerminalDisplay::TerminalDisplay(AnswerSource& answers, const Thesaurus& thesaurus, std::ostream& out)
    : m_rAnswers(answers), m_rThesaurus(thesaurus), m_rOut(out)
{
    C_MMIHandler::s_MessageToMMI += Poco::delegate(this, &TerminalDisplay::OnMessage);
    C_MMIHandler::s_PopupListToMMI += Poco::delegate(this, &TerminalDisplay::OnPopupList);
    C_MMIHandler::s_ReleaseWaitToMMI += Poco::delegate(this, &TerminalDisplay::OnRelease);
}

TerminalDisplay::~TerminalDisplay()
{
    // A delegate is found by its object and method, so these newly made ones remove those that the
    // constructor added.
    C_MMIHandler::s_MessageToMMI -= Poco::delegate(this, &TerminalDisplay::OnMessage);
    C_MMIHandler::s_PopupListToMMI -= Poco::delegate(this, &TerminalDisplay::OnPopupList);
    C_MMIHandler::s_ReleaseWaitToMMI -= Poco::delegate(this, &TerminalDisplay::OnRelease);
}

// Compares the unresolved reference, not the rendered text, so the result depends on neither the
// thesaurus nor raw mode.
std::string TerminalDisplay::Situation(const C_MMIHandlerMessageArg& arg)
{
    if (arg.getMessage() == "@P144-PORTAL")
        return "quit refused";
    if (arg.getMessage() == "@P32-ENGINE")
        return "quit confirmation";
    if (arg.getMessage() == "@P102-ENGINE")
        return "critical refusal";
    return "message";
}

void TerminalDisplay::OnMessage(const void*, C_MMIHandlerMessageArg& arg)
{
    {
        // The lock ends with this block: ShowWait and the printing below take the same mutex,
        // which a thread must not lock twice.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_iPopups;
    }
    const int buttons = static_cast<int>(arg.getButtons());
    // Both values open a wait pop-up; ShowWait makes only 1 cancellable.
    if (buttons == 1 || buttons == 5)
    {
        ShowWait(arg);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rOut << "  +-- pop-up " << ViewInWords(arg.getView().getName()) << " for session " << arg.getSessionName()
               << ": " << Render(arg.getTitle()) << "\n  | " << Render(arg.getMessage()) << "\n";
    }
    // From here on the mutex is free, so a release from another thread can be recorded while the
    // answer is awaited.
    const std::string situation = Situation(arg);
    if (buttons == 2)
    {
        const std::string answer = m_rAnswers.Next(situation, "yes or no", kYesOrNo);
        arg.setRetButton(Button(IsYes(answer) ? 2 : 1));
    }
    else
    {
        m_rAnswers.Next(situation, "ok", kOk);
        arg.setRetButton(Button(2));
    }
}

// Blocks the calling thread until the view's name turns up in m_sReleasedViews, a key is pressed
// or kWaitLimit has passed, and puts the outcome into arg.
void TerminalDisplay::ShowWait(C_MMIHandlerMessageArg& arg)
{
    const std::string view = arg.getView().getName();
    const bool cancellable = static_cast<int>(arg.getButtons()) == 1;
    // Only a technician at the terminal can cancel; the script lets every
    // wait end by its release.
    const bool byKey = cancellable && m_rAnswers.IsInteractive();
    // Held to the end of the method, except while wait_for sleeps; that gap is what lets OnRelease
    // in. BeginWait and KeyPressed run under this lock, so they must not call back into this
    // display.
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_iWaits;
    // What is typed from here on is meant for this pop-up, not the next.
    m_rAnswers.BeginWait();
    m_rOut << "  +-- wait pop-up " << ViewInWords(view) << (cancellable ? ", cancellable" : "") << ": "
           << Render(arg.getTitle()) << "\n  | " << Render(arg.getMessage()) << "\n"
           << (byKey ? "  | (press Enter to cancel the wait)\n" : "") << std::flush;
    // The steady clock keeps the limit and the reported time right when the system time is
    // changed.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + kWaitLimit;
    // Releases are matched by view name alone, and the set holds a name once, so two releases of
    // one view before a wait count as one.
    const auto isReleased = [&] { return m_sReleasedViews.count(view) != 0; };
    // A release that came before the pop-up opened closes it at once.
    bool released = false;
    bool cancelled = false;
    while (!released && !cancelled && std::chrono::steady_clock::now() < deadline)
    {
        // With a key to watch, the wait is cut into slices of 50 ms, at most about 1200 in 60 s,
        // with a look at the keyboard after each. Without one, a single wait covers the whole
        // limit. A release is looked at first and so wins over a key.
        released = m_released.wait_for(lock, byKey ? kKeyPoll : kWaitLimit, isReleased);
        if (!released && byKey)
            cancelled = m_rAnswers.KeyPressed();
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (released)
    {
        // The release is used up; if it stayed, the next wait on this view would close at once.
        m_sReleasedViews.erase(view);
        m_rOut << "  +-- closed by the release after " << waited << " ms\n";
        m_sLastWait = "released after " + std::to_string(waited) + " ms";
        arg.setRetButton(Button(2));
    }
    else if (cancelled)
    {
        m_rOut << "  +-- cancelled by the technician after " << waited << " ms\n";
        m_sLastWait = "cancelled by the technician after " + std::to_string(waited) + " ms";
        // A release that comes after this stays in the set and would close the next wait on the
        // same view, unless ForgetPendingReleases clears it.
        arg.setRetButton(Button(1));
    }
    else
    {
        m_rOut << "  +-- no release within " << kWaitLimit.count() << " s: the wait is cancelled\n";
        // The caller gets the same button as for a cancelled wait; only this text tells the two
        // apart.
        m_sLastWait = "given up after " + std::to_string(waited) + " ms without a release";
        arg.setRetButton(Button(1));
    }
}

void TerminalDisplay::OnRelease(const void*, C_MMIHandlerReleaseMessageArg& arg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored under the lock before the wake-up, so a waiter cannot miss it between its check and
    // its sleep. All waiters are woken, because each looks for its own view.
    m_sReleasedViews.insert(arg.getView().getName());
    m_released.notify_all();
}

void TerminalDisplay::OnPopupList(const void*, C_MMIHandlerPopupListArg& arg)
{
    const auto& items = arg.getItems();
    std::vector<std::string> entries;
    // Three strings an entry: text, thesaurus request, image name; the last
    // entry may have two.
    for (std::size_t i = 0; i < items.size(); i += 3)
    {
        // This first string is shown as it came; only the second goes through Render. With five
        // strings, the entry at i = 3 uses items 3 and 4, and the bounds check keeps item 5 from
        // being read.
        std::string entry = items[i];
        if (i + 1 < items.size() && !items[i + 1].empty())
            entry += ": " + Render(items[i + 1]);
        if (i + 2 < items.size() && !items[i + 2].empty())
            entry += "  (" + items[i + 2] + ")";
        entries.push_back(entry);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_iPopups;
    }
    // entries has one element for three strings, so the position is an entry number, not an index
    // into items.
    const int chosen = ChooseFromList("back-jump list", arg.getTitle(), entries);
    // For "none" the selection in arg stays as it was.
    if (chosen >= 0)
        arg.setSelectedItem(chosen);
}

// Does not touch m_iPopups; OnPopupList counts its own lists, so PopupCount leaves out lists that
// the host shows directly.
int TerminalDisplay::ChooseFromList(const std::string& situation, const std::string& title,
                                    const std::vector<std::string>& entries)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rOut << "  +-- list: " << Render(title) << "\n";
        for (std::size_t i = 0; i < entries.size(); ++i)
            m_rOut << "  | " << i << ". " << entries[i] << "\n";
    }
    const std::string answer = m_rAnswers.Next(situation, "position or none", Position(entries.size()));
    int position = -1;
    if (IsNone(answer) || !Poco::NumberParser::tryParse(answer, position))
        return -1;
    return position;
}

// Call it while no wait is open: clearing a release before its waiter has woken would leave that
// wait running to a key or the limit.
void TerminalDisplay::ForgetPendingReleases()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sReleasedViews.clear();
}

// Wait pop-ups are included, since OnMessage counts before it tells them apart.
int TerminalDisplay::PopupCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iPopups;
}

int TerminalDisplay::WaitCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iWaits;
}

std::string TerminalDisplay::LastWait() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sLastWait;
}

} // namespace workshop
