// SPDX-License-Identifier: BSL-1.0
#pragma once
// A display layer for tests that behaves as the library expects of the real
// one: it subscribes to the three MMI events; a message pop-up answers from a
// queue; a wait pop-up (buttons 1 or 5) is modal: the delegate blocks until a
// release of the same view closes it (answer E_POPUP_BUTTON_RELEASED) or the
// technician answers it from another thread. A release that arrives while no
// wait pop-up of its view is open is kept, and closes the next one as soon as
// it opens. Every pop-up and release is recorded with its thread.
#include <velcore/C_MMIHandler.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velcore_test {

using Button = C_MMIHandlerMessageArg::E_POPUP_BUTTON;

struct ShownMessage
{
    const void* m_pSender;
    std::string m_sView;
    std::string m_sTitle;
    std::string m_sMessage;
    int m_iButtons;
    std::string m_sSessionName;
    int m_iStyle;
    Button m_eAnswer;
    std::thread::id m_threadId;
};

struct ShownList
{
    const void* m_pSender;
    std::string m_sView;
    std::string m_sTitle;
    std::string m_sSessionName;
    std::vector<std::string> m_vItems;
};

struct ReceivedRelease
{
    const void* m_pSender;
    std::string m_sView;
    std::thread::id m_threadId;
    std::string m_sThreadName; // the Poco thread's name; empty for a thread Poco did not start
    std::chrono::steady_clock::time_point m_at;
};

class DisplayDouble
{
public:
    DisplayDouble();
    ~DisplayDouble();
    DisplayDouble(const DisplayDouble&) = delete;
    DisplayDouble& operator=(const DisplayDouble&) = delete;

    // Answers of the non-wait message pop-ups, in order; once used up,
    // E_POPUP_BUTTON_OK.
    void QueueAnswers(const std::vector<Button>& answers);
    // The position the list pop-ups answer (default -1, no choice).
    void SetListAnswer(int position);
    // Runs on the raising thread when a wait pop-up is about to open, before
    // a kept release is looked at.
    void OnWaitOpening(std::function<void()> action);
    // The technician presses cancel at the very moment the next release
    // reaches the open wait pop-up: the pop-up closes with cancel, and the
    // release is spent on it (it is not kept for a later pop-up).
    void CancelAtNextRelease();

    // The technician closes the wait pop-up that shows, from any thread.
    // False when none showed within the time.
    bool AnswerWait(Button answer, std::chrono::milliseconds within = std::chrono::seconds(10));
    // Waits until a wait pop-up shows; false when none did within the time.
    bool WaitUntilWaitShown(std::chrono::milliseconds within = std::chrono::seconds(10));
    // Waits until count releases have come; false when they did not.
    bool WaitForReleases(std::size_t count, std::chrono::milliseconds within = std::chrono::seconds(10));

    std::vector<ShownMessage> Messages() const;
    std::vector<ShownList> Lists() const;
    std::vector<ReceivedRelease> Releases() const;
    // Releases kept for views without an open wait pop-up.
    std::size_t KeptReleases() const;

private:
    void onMessage(const void* sender, C_MMIHandlerMessageArg& arg);
    void onList(const void* sender, C_MMIHandlerPopupListArg& arg);
    void onRelease(const void* sender, C_MMIHandlerReleaseMessageArg& arg);
    Button showWait(const std::string& view);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Button> m_answers;
    int m_iListAnswer = -1;
    std::function<void()> m_onWaitOpening;
    std::map<std::string, int> m_keptReleases;
    std::string m_sOpenWaitView;
    bool m_bWaitOpen = false;
    bool m_bWaitReleased = false;
    bool m_bWaitAnswered = false;
    bool m_bCancelAtNextRelease = false;
    Button m_eWaitAnswer = C_MMIHandlerMessageArg::E_POPUP_BUTTON_CANCEL;
    std::vector<ShownMessage> m_messages;
    std::vector<ShownList> m_lists;
    std::vector<ReceivedRelease> m_releases;
};

} // namespace velcore_test
