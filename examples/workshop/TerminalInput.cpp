// SPDX-License-Identifier: BSL-1.0
#include "TerminalInput.h"

#include <istream>
#include <thread>

namespace workshop {

// The reader uses in by reference and is detached, so the stream must live as long as the thread
// reads, not just as long as this object.
TerminalInput::TerminalInput(std::istream& in) : m_pState(std::make_shared<S_State>())
{
    // The reader shares the state, so it may outlive this object.
    std::thread([state = m_pState, &in] {
        std::string line;
        while (std::getline(in, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Taken only after a line is complete, so callers are not held up while getline
            // blocks.
            std::lock_guard<std::mutex> lock(state->m_mutex);
            state->m_qLines.push_back(line);
            // Taking or dropping lines does not lower this count, which keeps earlier marks valid.
            ++state->m_uiArrived;
            state->m_arrived.notify_all();
        }
        std::lock_guard<std::mutex> lock(state->m_mutex);
        state->m_bEnded = true;
        state->m_arrived.notify_all();
    }).detach();
}

bool TerminalInput::Take(std::string& line, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_pState->m_mutex);
    // Lines still queued when the input ends are handed out first. Waking with an empty queue
    // therefore means the end, and line is left unchanged.
    if (!m_pState->m_arrived.wait_for(lock, timeout,
                                      [this] { return !m_pState->m_qLines.empty() || m_pState->m_bEnded; }) ||
        m_pState->m_qLines.empty())
        return false;
    line = m_pState->m_qLines.front();
    m_pState->m_qLines.pop_front();
    return true;
}

bool TerminalInput::Ended() const
{
    std::lock_guard<std::mutex> lock(m_pState->m_mutex);
    return m_pState->m_bEnded && m_pState->m_qLines.empty();
}

std::size_t TerminalInput::Arrived() const
{
    std::lock_guard<std::mutex> lock(m_pState->m_mutex);
    return m_pState->m_uiArrived;
}

void TerminalInput::DropArrivedSince(std::size_t mark)
{
    std::lock_guard<std::mutex> lock(m_pState->m_mutex);
    // The queue holds the newest lines, in the order they arrived.
    std::size_t newer = m_pState->m_uiArrived > mark ? m_pState->m_uiArrived - mark : 0;
    while (newer-- > 0 && !m_pState->m_qLines.empty())
        m_pState->m_qLines.pop_back();
}

} // namespace workshop
