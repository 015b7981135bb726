// SPDX-License-Identifier: BSL-1.0
#include "mmi/DisplayDouble.h"

#include <Poco/Delegate.h>
#include <Poco/Thread.h>

namespace velcore_test {

namespace {

// Plays the display layer: its handlers record what the three MMI events bring and write an answer
// into the argument. A plain message takes its answer from the queue, while a wait pop-up goes to
// showWait, which blocks the raising thread until onRelease or AnswerWait sets a closing flag from
// another thread. One mutex guards the shared state, and m_changed is notified when a pop-up
// opens, is answered or closes and when a release comes. A release without a matching open pop-up
// is counted per view, and a later showWait uses it up.
bool IsWait(int buttons)
{
    return buttons == C_MMIHandlerMessageArg::E_POPUP_BUTTONS_WAIT_CANCEL ||
           buttons == C_MMIHandlerMessageArg::E_POPUP_BUTTONS_WAIT;
}

} // namespace

DisplayDouble::DisplayDouble()
{
    C_MMIHandler::s_MessageToMMI += Poco::delegate(this, &DisplayDouble::onMessage);
    C_MMIHandler::s_PopupListToMMI += Poco::delegate(this, &DisplayDouble::onList);
    C_MMIHandler::s_ReleaseWaitToMMI += Poco::delegate(this, &DisplayDouble::onRelease);
}

DisplayDouble::~DisplayDouble()
{
    // Poco finds the delegate to remove by its object and method, so a newly built equal one will
    // do. The events are static and outlive this object, so a delegate left behind would call into
    // a destroyed display.
    C_MMIHandler::s_MessageToMMI -= Poco::delegate(this, &DisplayDouble::onMessage);
    C_MMIHandler::s_PopupListToMMI -= Poco::delegate(this, &DisplayDouble::onList);
    C_MMIHandler::s_ReleaseWaitToMMI -= Poco::delegate(this, &DisplayDouble::onRelease);
}

void DisplayDouble::QueueAnswers(const std::vector<Button>& answers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces the queue, so answers left from an earlier call are dropped.
    m_answers.assign(answers.begin(), answers.end());
}

void DisplayDouble::SetListAnswer(int position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iListAnswer = position;
}

void DisplayDouble::OnWaitOpening(std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onWaitOpening = std::move(action);
}

void DisplayDouble::CancelAtNextRelease()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCancelAtNextRelease = true;
}

bool DisplayDouble::AnswerWait(Button answer, std::chrono::milliseconds within)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, within, [this] { return m_bWaitOpen; }))
        return false;
    // Flag and answer are set under one lock, so showWait cannot wake to the flag with an old
    // answer.
    m_bWaitAnswered = true;
    m_eWaitAnswer = answer;
    m_changed.notify_all();
    return true;
}

bool DisplayDouble::WaitUntilWaitShown(std::chrono::milliseconds within)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, within, [this] { return m_bWaitOpen; });
}

bool DisplayDouble::WaitForReleases(std::size_t count, std::chrono::milliseconds within)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Recorded releases are not removed, so count is the total since construction, not the number
    // still to come.
    return m_changed.wait_for(lock, within, [this, count] { return m_releases.size() >= count; });
}

std::vector<ShownMessage> DisplayDouble::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<ShownList> DisplayDouble::Lists() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lists;
}

std::vector<ReceivedRelease> DisplayDouble::Releases() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_releases;
}

std::size_t DisplayDouble::KeptReleases() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Adds up the counts of all views: two kept for one view and one for another give 3.
    std::size_t kept = 0;
    for (const auto& view : m_keptReleases)
        kept += static_cast<std::size_t>(view.second);
    return kept;
}

void DisplayDouble::onMessage(const void* sender, C_MMIHandlerMessageArg& arg)
{
    const int buttons = arg.getButtons();
    Button answer = C_MMIHandlerMessageArg::E_POPUP_BUTTON_OK;
    if (IsWait(buttons))
    {
        // Must run without the lock: showWait locks m_mutex itself, and a std::mutex cannot be
        // locked twice by one thread.
        answer = showWait(arg.getView().getName());
    }
    else
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_answers.empty())
        {
            answer = m_answers.front();
            m_answers.pop_front();
        }
    }
    arg.setRetButton(answer);
    // The record is made after the answer is known, so a wait pop-up appears in Messages() only
    // once it has closed.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(ShownMessage{sender, arg.getView().getName(), arg.getTitle(), arg.getMessage(), buttons,
                                      arg.getSessionName(), static_cast<int>(arg.getPopupStyle()), answer,
                                      std::this_thread::get_id()});
}

Button DisplayDouble::showWait(const std::string& view)
{
    std::function<void()> opening;
    {
        // The action is copied under the lock but run without it, so it may call this object or
        // raise a release itself. Such a release finds no open pop-up, is kept, and closes this
        // one just below.
        std::lock_guard<std::mutex> lock(m_mutex);
        opening = m_onWaitOpening;
    }
    if (opening)
        opening();

    std::unique_lock<std::mutex> lock(m_mutex);
    // Each pop-up uses up one kept release: a count of 2 closes two of them, and the entry goes at
    // 0. A pop-up closed this way never counts as shown for WaitUntilWaitShown.
    auto kept = m_keptReleases.find(view);
    if (kept != m_keptReleases.end())
    {
        // Released before it opened: it closes at once.
        if (--kept->second == 0)
            m_keptReleases.erase(kept);
        return C_MMIHandlerMessageArg::E_POPUP_BUTTON_RELEASED;
    }
    m_sOpenWaitView = view;
    m_bWaitOpen = true;
    // Flags left from the previous pop-up would end the wait below at once.
    m_bWaitReleased = false;
    m_bWaitAnswered = false;
    m_changed.notify_all();
    // The wait gives up the mutex while it blocks, which lets onRelease and AnswerWait in. The
    // predicate keeps a spurious wake-up from closing the pop-up.
    m_changed.wait(lock, [this] { return m_bWaitReleased || m_bWaitAnswered; });
    m_bWaitOpen = false;
    // If a release and an answer both arrive before this thread wakes, the release wins.
    const Button answer = m_bWaitReleased ? C_MMIHandlerMessageArg::E_POPUP_BUTTON_RELEASED : m_eWaitAnswer;
    m_changed.notify_all();
    return answer;
}

void DisplayDouble::onList(const void* sender, C_MMIHandlerPopupListArg& arg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lists.push_back(ShownList{sender, arg.getView().getName(), arg.getTitle(), arg.getSessionName(), arg.getItems()});
    // Unlike the queued answers, this one is not used up and serves each later list too.
    arg.setSelectedItem(m_iListAnswer);
}

void DisplayDouble::onRelease(const void* sender, C_MMIHandlerReleaseMessageArg& arg)
{
    Poco::Thread* poco = Poco::Thread::current();
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string& view = arg.getView().getName();
    m_releases.push_back(ReceivedRelease{sender, view, std::this_thread::get_id(),
                                         poco != nullptr ? poco->getName() : std::string(),
                                         std::chrono::steady_clock::now()});
    // The view name stays set after a pop-up has closed, so the name alone would match one that is
    // gone.
    const bool open = m_bWaitOpen && m_sOpenWaitView == view;
    if (open && m_bCancelAtNextRelease)
    {
        m_bCancelAtNextRelease = false;
        m_bWaitAnswered = true;
        m_eWaitAnswer = C_MMIHandlerMessageArg::E_POPUP_BUTTON_CANCEL;
    }
    else if (open)
    {
        m_bWaitReleased = true;
    }
    else
    {
        // A view not yet in the map starts at 0, so its first kept release makes 1.
        ++m_keptReleases[view];
    }
    m_changed.notify_all();
}

} // namespace velcore_test
