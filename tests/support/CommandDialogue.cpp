// SPDX-License-Identifier: BSL-1.0
#include "support/CommandDialogue.h"

namespace velcore_test {

namespace {

// On Windows the standard streams are text streams: "\r\n" ends a line.
void EndLinesWithNewLine(std::string& text)
{
#if defined(_WIN32)
    std::string lines;
    // Drops a carriage return only directly before a newline: "a\r\nb" becomes "a\nb", while a
    // lone "\r" stays.
    for (std::size_t at = 0; at < text.size(); ++at)
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n'))
            lines += text[at];
    text = lines;
#else
    static_cast<void>(text);
#endif
}

} // namespace

// Starts the program with all three streams piped, then one reader thread for each output stream.
// Reading both at once keeps the program from blocking on a full pipe.
CommandDialogue::CommandDialogue(const std::string& program, const std::vector<std::string>& args)
    : m_pProcess(std::make_unique<Poco::ProcessHandle>(Poco::Process::launch(
          program, Poco::Process::Args(args.begin(), args.end()), std::string(), &m_oIn, &m_oOut, &m_oErr)))
{
    m_oOutReader = std::thread([this] { Collect(m_oOut, m_sOut, m_bOutEnded); });
    m_oErrReader = std::thread([this] { Collect(m_oErr, m_sErr, m_bErrEnded); });
}

CommandDialogue::~CommandDialogue()
{
    // The reader threads must be joined before their members are destroyed.
    Finish();
}

void CommandDialogue::Collect(Poco::Pipe pipe, std::string& into, bool& ended)
{
    char buffer[4096];
    for (;;)
    {
        // Reads without the lock, since this call can block and Await() needs the mutex meanwhile.
        const int count = pipe.readBytes(buffer, sizeof buffer);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (count <= 0)
        {
            ended = true;
            m_changed.notify_all();
            return;
        }
        into.append(buffer, static_cast<std::size_t>(count));
        // Works on the whole text, so a "\r\n" split between two reads is still recognized.
        EndLinesWithNewLine(into);
        m_changed.notify_all();
    }
}

// Searches from the end of the previous match, so texts must be awaited in order of output. With
// "a> b> ", awaiting "> " matches at 1, and the next call starts at 3 and matches at 4. If the
// output ends without a match, it returns false without waiting out the timeout.
bool CommandDialogue::Await(const std::string& text, std::chrono::seconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::size_t found = std::string::npos;
    m_changed.wait_for(lock, timeout, [&] {
        found = m_sOut.find(text, m_uiSeen);
        return found != std::string::npos || m_bOutEnded;
    });
    if (found == std::string::npos)
        return false;
    m_uiSeen = found + text.size();
    return true;
}

void CommandDialogue::Type(const std::string& text)
{
    if (m_bInputOpen && !text.empty())
        m_oIn.writeBytes(text.data(), static_cast<int>(text.size()));
}

void CommandDialogue::CloseInput()
{
    if (m_bInputOpen)
        m_oIn.close(Poco::Pipe::CLOSE_WRITE);
    m_bInputOpen = false;
}

CommandResult CommandDialogue::Finish()
{
    if (m_bFinished)
        return m_oResult;
    // A program that reads its input to the end would not exit while this pipe is open.
    CloseInput();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // tryWait() returns -1 while the program is still running.
    int status = m_pProcess->tryWait();
    while (status == -1 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = m_pProcess->tryWait();
    }
    if (status == -1)
    {
        // After two minutes the program is killed; wait() then collects its status.
        Poco::Process::kill(*m_pProcess);
        status = m_pProcess->wait();
    }
    // The readers return at the end of their streams, so the texts are complete once both are
    // joined.
    m_oOutReader.join();
    m_oErrReader.join();
    m_bFinished = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_oResult.m_iStatus = status;
    m_oResult.m_sOut = m_sOut;
    m_oResult.m_sErr = m_sErr;
    return m_oResult;
}

} // namespace velcore_test
