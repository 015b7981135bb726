// SPDX-License-Identifier: BSL-1.0
#include "mmi/DisplayDouble.h"
#include "mmi/HistoryBuilder.h"
#include "mmi/InterpreterThread.h"
#include "support/ContextFixture.h"

#include <velcore/C_MMIHandler.h>

#include <VelSssPrx/C_SessionManagerMediator.h>

#include <Poco/Delegate.h>
#include <Poco/Event.h>
#include <Poco/Exception.h>
#include <Poco/Runnable.h>
#include <Poco/ThreadPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

using namespace velcore_test;
using Arg = C_MMIHandlerMessageArg;
using Names = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Exercises the blocking wait for running sessions, from the pop-up to the return value. A wait
// usually runs on an interpreter thread, where it raises the pop-up message, while a worker polls
// the mediator for the sessions' states and raises the release once they have ended. The test
// thread meanwhile ends sessions or answers the pop-up, then checks the result, the messages and
// the releases. These threads share the mediator, the handler's static events and the default
// thread pool, so a test must leave no worker or subscriber behind.
const std::uint16_t k_uiRunning = C_SessionManagerMediator::E_SESSION_RUNNING;
const std::uint16_t k_uiEnded = C_SessionManagerMediator::E_SESSION_ENDED;
// Longer than one polling pass, with room for scheduling: a release that
// has not come by then is not coming from the current pass.
const std::chrono::milliseconds k_oSettle(600);

class MMIHandlerWait : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mediator.Clear();
        // The labels matter as well as the states: they are the names that the expected pop-up
        // texts contain.
        mediator.SetSession("A", k_uiRunning, "Alpha", 5);
        mediator.SetSession("B", k_uiRunning, "Bravo", 5);
    }

    void TearDown() override { mediator.Clear(); }

    void End(const Names& sessions)
    {
        for (const std::string& name : sessions)
            mediator.SetSessionState(name, k_uiEnded);
    }

    // Ends the sessions and gives a worker that may still poll one pass to
    // notice.
    void EndAndSettle()
    {
        // Ending the sessions gives a leftover worker its reason to raise a release. A count that
        // is still zero after the pause therefore shows that the worker had stopped earlier.
        End({"A", "B"});
        std::this_thread::sleep_for(k_oSettle);
    }

    // Waits for the interpreter; when it hangs, ends every session and
    // cancels the pop-up so that the test fails instead of hanging.
    bool Returns(InterpreterThread& interpreter, DisplayDouble* display)
    {
        if (interpreter.Finished())
            return true;
        // The result stays false even if the interpreter now finishes, because it needed help.
        // Ending the sessions removes the worker's reason to wait, and the cancel frees a pop-up
        // that is still open.
        End({"A", "B"});
        if (display != nullptr)
            display->AnswerWait(Arg::E_POPUP_BUTTON_CANCEL, std::chrono::seconds(1));
        interpreter.Finished(std::chrono::seconds(30));
        return false;
    }

    // A wait of session S1 for A and B, on a handler that lives on the
    // interpreter's stack and goes as soon as the call returns.
    static bool WaitForAAndB(bool cancellable)
    {
        // The worker works on this handler, so a worker that outlived the call would touch a
        // destroyed object. That is why the call has to stop it on each way out.
        C_MMIHandler handler;
        C_ViewData view("MAIN", 4);
        return handler.doActiveWaitOfRunningSessions("S1", {"A", "B"}, view, cancellable);
    }

    C_SessionManagerMediator& mediator = C_SessionManagerMediator::GetInstance();
};

// Counts the releases while it lives, for tests without a wait pop-up.
class ReleaseCounter
{
public:
    ReleaseCounter()
    {
        // The count is static and survives the previous counter, so it is reset before the
        // subscription can deliver a release. Two counters alive together would share it and count
        // each release twice.
        s_iCount = 0;
        C_MMIHandler::s_ReleaseWaitToMMI += Poco::delegate(&ReleaseCounter::Count);
    }
    ~ReleaseCounter() { C_MMIHandler::s_ReleaseWaitToMMI -= Poco::delegate(&ReleaseCounter::Count); }
    int Releases() const { return s_iCount; }

private:
    static void Count(const void*, C_MMIHandlerReleaseMessageArg&) { ++s_iCount; }
    // Atomic because the worker's thread increments it while the test thread may read it.
    static std::atomic<int> s_iCount;
};
std::atomic<int> ReleaseCounter::s_iCount{0};

TEST_F(MMIHandlerWait, SessionsEndingWhileThePopupShowsReleaseItOnceFromAPoolThread)
{
    DisplayDouble display;
    InterpreterThread interpreter([] { return WaitForAAndB(true); });
    ASSERT_TRUE(display.WaitUntilWaitShown());

    const std::vector<ShownMessage> shown = display.Messages();
    End({"A"});
    // One ended session out of two is not enough: with B still running, no release may come within
    // the settle time.
    EXPECT_FALSE(display.WaitForReleases(1, k_oSettle)) << "released while B still runs";
    // B ends at a random point of the worker's polling pass.
    std::random_device random;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 199)(random)));
    // Taken before B's state changes, so the measured latency covers the whole path and cannot
    // start after the release.
    const Clock::time_point lastEnded = Clock::now();
    End({"B"});

    ASSERT_TRUE(Returns(interpreter, &display));
    EXPECT_TRUE(interpreter.Result());
    const std::vector<ShownMessage> messages = display.Messages();
    // The release closes the pop-up that is already open; it does not show up as a second message.
    ASSERT_EQ(messages.size(), 1u);
    const ShownMessage& wait = messages[0];
    EXPECT_EQ(wait.m_sTitle, "@P31-ENGINE");
    EXPECT_EQ(wait.m_sMessage, R"(@P72-ENGINE@\n@P75-ENGINE@\n@T-@\+Alpha@\n@T-@\+Bravo@\n@P73-ENGINE)");
    EXPECT_EQ(wait.m_iButtons, 1);
    EXPECT_EQ(wait.m_sSessionName, "S1");
    EXPECT_EQ(wait.m_sView, "MAIN");
    EXPECT_EQ(wait.m_iStyle, 1);
    EXPECT_EQ(wait.m_eAnswer, Arg::E_POPUP_BUTTON_RELEASED);
    // The pop-up is raised on the waiting thread itself, whereas the release below must come from
    // another one.
    EXPECT_EQ(wait.m_threadId, interpreter.Id());

    // Waits for a second release that must not come; the first one is already counted.
    EXPECT_FALSE(display.WaitForReleases(2, k_oSettle));
    const std::vector<ReceivedRelease> releases = display.Releases();
    ASSERT_EQ(releases.size(), 1u);
    // Message and release carry the same sender, the waiting handler, which ties a release to its
    // pop-up.
    EXPECT_EQ(releases[0].m_pSender, wait.m_pSender);
    EXPECT_EQ(releases[0].m_sView, "MAIN");
    EXPECT_NE(releases[0].m_threadId, interpreter.Id());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Threads of Poco's default pool have names that begin with "default".
    EXPECT_EQ(releases[0].m_sThreadName.rfind("default", 0), 0u) << releases[0].m_sThreadName;

    const auto latency = std::chrono::duration_cast<std::chrono::microseconds>(releases[0].m_at - lastEnded);
    RecordProperty("release_latency_us", static_cast<int>(latency.count()));
    std::cout << "release latency after the last session ended: " << latency.count() / 1000.0 << " ms\n";
    // A coarse limit that only catches a stuck worker; the real figure is printed and recorded
    // above.
    EXPECT_LT(latency, std::chrono::seconds(5));
}

TEST_F(MMIHandlerWait, AReleaseBeforeThePopupOpensClosesItAtOnce)
{
    DisplayDouble display;
    // The sessions end before the pop-up opens; it opens only once the
    // release has come.
    display.OnWaitOpening([&] {
        End({"A", "B"});
        // The pop-up is held back here until the release arrives, so the worker must already be
        // polling while the message is being raised. A worker started only after the pop-up closed
        // would let this wait time out.
        EXPECT_TRUE(display.WaitForReleases(1));
    });
    InterpreterThread interpreter([] { return WaitForAAndB(true); });
    ASSERT_TRUE(Returns(interpreter, &display));
    EXPECT_TRUE(interpreter.Result());
    ASSERT_EQ(display.Messages().size(), 1u);
    EXPECT_EQ(display.Messages()[0].m_eAnswer, Arg::E_POPUP_BUTTON_RELEASED);
    EXPECT_EQ(display.Releases().size(), 1u);
    // The early release was used up by the pop-up it closed, so none is left over to close a later
    // one.
    EXPECT_EQ(display.KeptReleases(), 0u);
}

TEST_F(MMIHandlerWait, ACancelStopsTheWorkerBeforeTheCallReturnsFalse)
{
    DisplayDouble display;
    InterpreterThread interpreter([] { return WaitForAAndB(true); });
    ASSERT_TRUE(display.WaitUntilWaitShown());
    const Clock::time_point cancelled = Clock::now();
    ASSERT_TRUE(display.AnswerWait(Arg::E_POPUP_BUTTON_CANCEL));
    // A and B are still running here, so the call can return only because the worker noticed the
    // cancel, not because its sessions ended.
    ASSERT_TRUE(Returns(interpreter, &display)) << "the worker went on waiting for running sessions";
    const auto stopped = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - cancelled);
    std::cout << "cancel to return: " << stopped.count() / 1000.0 << " ms\n";
    EXPECT_FALSE(interpreter.Result());

    // The sessions end later: nothing polls them any more.
    End({"A", "B"});
    EXPECT_FALSE(display.WaitForReleases(1, k_oSettle));
    EXPECT_EQ(display.Messages().size(), 1u);
}

TEST_F(MMIHandlerWait, WithoutDisplayLayerTheWaitCountsAsCancelled)
{
    // Subscribes to the release event alone. The pop-up message has no receiver in this test, so
    // nobody can answer it, and the call must return false by itself while A and B run.
    ReleaseCounter counter;
    InterpreterThread interpreter([] { return WaitForAAndB(true); });
    ASSERT_TRUE(Returns(interpreter, nullptr)) << "the worker went on waiting for running sessions";
    EXPECT_FALSE(interpreter.Result());
    EndAndSettle();
    EXPECT_EQ(counter.Releases(), 0);
}

TEST_F(MMIHandlerWait, APopupClosedWhileSessionsRunKeepsTheCallBlockedUntilTheyEnd)
{
    for (bool cancellable : {true, false})
    {
        // The previous round ended both sessions; without this reset the second wait would have
        // nothing to wait for.
        mediator.SetSessionState("A", k_uiRunning);
        mediator.SetSessionState("B", k_uiRunning);
        DisplayDouble display;
        InterpreterThread interpreter([cancellable] { return WaitForAAndB(cancellable); });
        // OK is neither a cancel nor a release: it closes the pop-up but does not end the wait.
        // The call still has to block until the sessions end, and then returns true.
        ASSERT_TRUE(display.AnswerWait(Arg::E_POPUP_BUTTON_OK));
        EXPECT_FALSE(interpreter.Finished(k_oSettle)) << "returned while sessions run";
        End({"A", "B"});
        ASSERT_TRUE(Returns(interpreter, &display));
        EXPECT_TRUE(interpreter.Result());
        ASSERT_EQ(display.Messages().size(), 1u);
        // The button value shows which kind of wait was asked for: 1 when the technician may
        // cancel, 5 when not.
        EXPECT_EQ(display.Messages()[0].m_iButtons, cancellable ? 1 : 5);
        EXPECT_FALSE(display.WaitForReleases(2, k_oSettle));
        EXPECT_EQ(display.Releases().size(), 1u);
    }
}

TEST_F(MMIHandlerWait, AThrowingDisplayLayerStopsTheWorkerBeforeTheExceptionLeaves)
{
    using Throwing = void (*)(const void*, C_MMIHandlerMessageArg&);
    // A lambda without captures converts to a plain function pointer, so adding and removing the
    // delegate name the same target.
    const Throwing throwing = [](const void*, C_MMIHandlerMessageArg&) { throw std::runtime_error("display"); };
    C_MMIHandler::s_MessageToMMI += Poco::delegate(throwing);
    ReleaseCounter counter;
    InterpreterThread interpreter([] { return WaitForAAndB(true); });
    // The outcome is kept in a variable so that the throwing subscriber is removed before the
    // ASSERT, which leaves the test on failure. Otherwise it would stay on the static event and
    // break later tests.
    const bool returned = Returns(interpreter, nullptr);
    C_MMIHandler::s_MessageToMMI -= Poco::delegate(throwing);
    ASSERT_TRUE(returned) << "the worker went on waiting for running sessions";
    // The exception thrown on the interpreter thread comes out again when the result is read.
    EXPECT_THROW(interpreter.Result(), std::runtime_error);
    EndAndSettle();
    EXPECT_EQ(counter.Releases(), 0);
}

// Holds a pool thread until released.
class Blocker : public Poco::Runnable
{
public:
    void run() override { m_released.wait(); }
    void Release() { m_released.set(); }

private:
    // With manual reset, one set() lets through each thread that waits now or later. An auto-reset
    // event would wake a single thread and leave the others blocked.
    Poco::Event m_released{Poco::Event::EVENT_MANUALRESET};
};

TEST_F(MMIHandlerWait, APoolWithoutFreeThreadFailsBeforeAnyPopup)
{
    Poco::ThreadPool& pool = Poco::ThreadPool::defaultPool();
    Blocker blocker;
    // available() also counts threads that the pool may still create, so starting this many
    // blockers takes up its full capacity.
    const int busy = pool.available();
    for (int i = 0; i < busy; ++i)
        pool.start(blocker);
    DisplayDouble display;
    // Runs on the test thread, since the call should throw before it blocks. EXPECT rather than
    // ASSERT keeps the test going to the release below; leaving early would destroy the blocker
    // under the threads waiting on it.
    EXPECT_THROW(WaitForAAndB(true), Poco::NoThreadAvailableException);
    blocker.Release();
    EXPECT_TRUE(display.Messages().empty());
    // The pool threads use the local blocker, so they must be finished before it goes out of
    // scope.
    pool.joinAll();
}

// Reaches the worker's body directly, to cancel it at a chosen point.
class WorkerHandler : public C_MMIHandler
{
public:
    int RunWorker(const Names& sessions)
    {
        // No wait call runs first here, so the session name is set by hand before the worker's
        // body starts on the caller's thread.
        m_sSessionName = "S1";
        return waitRunningSessionsImpl(sessions);
    }
    void Cancel() { m_bKeepWaiting = false; }
};

TEST_F(MMIHandlerWait, SessionsEndingAfterACancelRaiseNoRelease)
{
    DisplayDouble display;
    WorkerHandler handler;
    std::thread worker([&] { handler.RunWorker({"A"}); });
    // Once the worker is in its polling loop, the wait is cancelled first and
    // A ends next: whenever the worker sees A ended, the wait was already
    // cancelled, so no release may come.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    handler.Cancel();
    // The order matters: if A ended before the cancel, the worker could rightly raise a release.
    End({"A"});
    worker.join();
    EXPECT_TRUE(display.Releases().empty());

    WorkerHandler stopped;
    stopped.Cancel();
    // Runs on the test thread with B still running, so a worker that ignored the earlier cancel
    // would hang here instead of returning 0.
    EXPECT_EQ(stopped.RunWorker({"B"}), 0) << "a worker started after a cancel polls nothing";
    EXPECT_TRUE(display.Releases().empty());
}

// The technician presses cancel at the very moment the release reaches the
// wait pop-up: the answer decides, so the move does not go ahead. The release
// was spent on the pop-up it met, so the next wait pop-up of the view stays
// open until its own session ends.
TEST_F(MMIHandlerWait, ACancelAtTheMomentOfTheReleaseRefusesTheMove)
{
    DisplayDouble display;
    display.CancelAtNextRelease();
    Contexts contexts;
    // A was opened after the visible screen, so going back has to wait for it.
    Fill(contexts.history, {Screen(), Opened("A")});
    InterpreterThread back([&contexts] { return contexts.env.onBack_try(); });
    ASSERT_TRUE(display.WaitUntilWaitShown());
    End({"A"});
    ASSERT_TRUE(Returns(back, &display));
    EXPECT_FALSE(back.Result()) << "the technician cancelled, yet the move went ahead";
    ASSERT_EQ(display.Messages().size(), 1u);
    EXPECT_EQ(display.Messages()[0].m_eAnswer, Arg::E_POPUP_BUTTON_CANCEL);
    EXPECT_EQ(display.Releases().size(), 1u);
    EXPECT_EQ(display.KeptReleases(), 0u);

    // Uses B, which is still running, on the same display. A release left over from the first wait
    // would close this pop-up too early.
    InterpreterThread next([] {
        C_MMIHandler handler;
        C_ViewData view("MAIN", 4);
        return handler.doActiveWaitOfRunningSessions("S1", {"B"}, view, true);
    });
    ASSERT_TRUE(display.WaitUntilWaitShown()) << "the next pop-up closed at once";
    EXPECT_FALSE(next.Finished(k_oSettle)) << "returned while B runs";
    End({"B"});
    ASSERT_TRUE(Returns(next, &display));
    EXPECT_TRUE(next.Result());
    // The display has seen both waits, so two means one release for each.
    EXPECT_EQ(display.Releases().size(), 2u);
}

TEST_F(MMIHandlerWait, ACopiedOrAssignedHandlerWaitsOnItsOwnWorker)
{
    for (bool assign : {false, true})
    {
        mediator.SetSessionState("A", k_uiRunning);
        DisplayDouble display;
        const void* waiting = nullptr;
        InterpreterThread interpreter([&] {
            auto original = std::make_unique<C_MMIHandler>();
            std::unique_ptr<C_MMIHandler> copy;
            if (assign)
            {
                copy = std::make_unique<C_MMIHandler>();
                *copy = *original;
            }
            else
            {
                copy = std::make_unique<C_MMIHandler>(*original);
            }
            // The original goes before the wait starts, so a copy that still relied on the
            // original's worker would be using a destroyed object.
            original.reset();
            waiting = copy.get();
            C_ViewData view("MAIN");
            return copy->doActiveWaitOfRunningSessions("S1", {"A"}, view, true);
        });
        ASSERT_TRUE(display.WaitUntilWaitShown());
        End({"A"});
        ASSERT_TRUE(Returns(interpreter, &display));
        EXPECT_TRUE(interpreter.Result());
        ASSERT_EQ(display.Releases().size(), 1u);
        // Only the address is compared. The copy is already destroyed by now, so the pointer must
        // not be followed.
        EXPECT_EQ(display.Releases()[0].m_pSender, waiting);
        EXPECT_EQ(display.Messages()[0].m_pSender, waiting);
    }
}

// The moves of an environment wait for the sessions opened after their
// target, then check the tree.
TEST_F(MMIHandlerWait, EnvironmentMovesWaitForOpenedSessionsFirst)
{
    mediator.SetSession("S1", k_uiRunning, "", 5);
    struct Case
    {
        const char* m_sName;
        std::function<bool(C_ExecutionEnvironment&)> m_fMove;
        bool m_bCritical;
        Button m_eTechnician; // E_POPUP_BUTTON_RELEASED: the sessions end
        bool m_bExpected;
        std::size_t m_uiMessages; // the wait, then the refusal on a critical tree
    };
    // In the critical-tree case the sessions end and the wait succeeds, but the tree check then
    // refuses the move: false, with two messages. A cancelled wait gives false after one message,
    // so the tree check adds no refusal of its own.
    const Case cases[] = {
        {"back", [](C_ExecutionEnvironment& env) { return env.onBack_try(); }, false, Arg::E_POPUP_BUTTON_RELEASED,
         true, 1},
        {"escape on a critical tree", [](C_ExecutionEnvironment& env) { return env.onEscape_try(); }, true,
         Arg::E_POPUP_BUTTON_RELEASED, false, 2},
        {"history cancelled", [](C_ExecutionEnvironment& env) { return env.onHistory_try(0); }, false,
         Arg::E_POPUP_BUTTON_CANCEL, false, 1},
        {"back-jump cancelled",
         [](C_ExecutionEnvironment& env) {
             // The 42 is a value the move never returns here, so it shows that the index is
             // written either way: -1 after a cancel, 0 for the entry jumped to.
             int index = 42;
             const bool result = env.onBackJump_try(index, false);
             EXPECT_EQ(index, -1);
             return result;
         },
         false, Arg::E_POPUP_BUTTON_CANCEL, false, 1},
        {"back-jump", [](C_ExecutionEnvironment& env) {
             int index = 42;
             const bool result = env.onBackJump_try(index, false);
             EXPECT_EQ(index, 0);
             return result;
         },
         false, Arg::E_POPUP_BUTTON_RELEASED, true, 1},
    };
    for (const Case& c : cases)
    {
        mediator.SetSessionState("A", k_uiRunning);
        mediator.SetSessionState("B", k_uiRunning);
        Contexts contexts;
        contexts.session.SetCurrentTreeCritical(c.m_bCritical);
        Fill(contexts.history, {Entry("t0", "r0", "i0"), Opened("A"), Opened("B")});
        // The same 5 that S1 was registered with, which makes item 0 the parent-tree item at which
        // a search for later sessions stops. A and B come after it and are waited for.
        contexts.history.GetItem(0)->TreeId = 5;
        DisplayDouble display;
        InterpreterThread interpreter([&] { return c.m_fMove(contexts.env); });
        ASSERT_TRUE(display.WaitUntilWaitShown()) << c.m_sName;
        if (c.m_eTechnician == Arg::E_POPUP_BUTTON_RELEASED)
            End({"A", "B"});
        else
            display.AnswerWait(c.m_eTechnician);
        ASSERT_TRUE(Returns(interpreter, &display)) << c.m_sName;
        EXPECT_EQ(interpreter.Result(), c.m_bExpected) << c.m_sName;
        const std::vector<ShownMessage> messages = display.Messages();
        ASSERT_EQ(messages.size(), c.m_uiMessages) << c.m_sName;
        // Bravo comes before Alpha because sessions taken from a history are listed newest first.
        EXPECT_EQ(messages[0].m_sMessage, R"(@P72-ENGINE@\n@P75-ENGINE@\n@T-@\+Bravo@\n@T-@\+Alpha@\n@P73-ENGINE)");
        EXPECT_EQ(messages[0].m_sView, "MAIN");
        if (c.m_uiMessages == 2)
        {
            EXPECT_EQ(messages[1].m_sMessage, "@P102-ENGINE");
        }
        EXPECT_TRUE(display.Lists().empty());
    }
}

} // namespace
