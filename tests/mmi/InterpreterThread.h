// SPDX-License-Identifier: BSL-1.0
#pragma once
// Runs a decision on its own thread, as the host's interpreter thread does,
// so that the test thread can play the technician and the sessions.
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace velcore_test {

class InterpreterThread
{
public:
    explicit InterpreterThread(std::function<bool()> call)
        : m_result(m_promise.get_future()), m_thread([this, call] {
              try
              {
                  m_promise.set_value(call());
              }
              catch (...)
              {
                  m_promise.set_exception(std::current_exception());
              }
          })
    {
    }
    ~InterpreterThread() { m_thread.join(); }
    InterpreterThread(const InterpreterThread&) = delete;
    InterpreterThread& operator=(const InterpreterThread&) = delete;

    std::thread::id Id() const { return m_thread.get_id(); }
    // Whether the call has returned (or thrown) within the time.
    bool Finished(std::chrono::milliseconds within = std::chrono::seconds(10))
    {
        return m_result.wait_for(within) == std::future_status::ready;
    }
    // The call's result; rethrows its exception.
    bool Result() { return m_result.get(); }

private:
    std::promise<bool> m_promise;
    std::future<bool> m_result;
    std::thread m_thread;
};

} // namespace velcore_test
