// SPDX-License-Identifier: BSL-1.0
#pragma once
// Lines typed on the terminal, read by a thread of their own. The thread
// keeps reading until the input ends; it is left to end with the process,
// because a blocking read cannot be taken back.
#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <deque>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

namespace workshop {

class TerminalInput
{
public:
    explicit TerminalInput(std::istream& in);
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // The next line, waiting at most timeout; false when none came in time
    // or the input has ended.
    bool Take(std::string& line, std::chrono::milliseconds timeout);
    // True once the input has ended and every line was taken.
    bool Ended() const;
    // The number of lines that have arrived so far: a mark for
    // DropArrivedSince.
    std::size_t Arrived() const;
    // Drops the lines not yet taken that arrived after mark.
    void DropArrivedSince(std::size_t mark);

private:
    struct S_State
    {
        mutable std::mutex m_mutex;
        std::condition_variable m_arrived;
        std::deque<std::string> m_qLines;
        std::size_t m_uiArrived = 0; // every line ever queued
        bool m_bEnded = false;
    };

    std::shared_ptr<S_State> m_pState;
};

} // namespace workshop
