// SPDX-License-Identifier: BSL-1.0
#pragma once
// Runs a program as a child process and talks to it as a person at the
// terminal does: a line is typed once the output shows what it answers.
#include "support/CommandRunner.h"

#include <Poco/Pipe.h>
#include <Poco/Process.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velcore_test {

class CommandDialogue
{
public:
    // Starts program with args, its standard streams on pipes.
    CommandDialogue(const std::string& program, const std::vector<std::string>& args);
    // Finishes the dialogue if the test did not.
    ~CommandDialogue();
    CommandDialogue(const CommandDialogue&) = delete;
    CommandDialogue& operator=(const CommandDialogue&) = delete;

    // Waits until the standard output shows text after everything awaited
    // before; false when the output ends or timeout passes without it.
    bool Await(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(60));
    // Writes text to the program's standard input.
    void Type(const std::string& text);
    // Ends the standard input, as Ctrl-D on a terminal.
    void CloseInput();
    // Ends the input, waits for the program (killing it when it does not
    // end within two minutes) and returns its status and whole output, the
    // lines ended by "\n".
    CommandResult Finish();

private:
    void Collect(Poco::Pipe pipe, std::string& into, bool& ended);

    Poco::Pipe m_oIn;
    Poco::Pipe m_oOut;
    Poco::Pipe m_oErr;
    std::unique_ptr<Poco::ProcessHandle> m_pProcess;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_sOut;
    std::string m_sErr;
    bool m_bOutEnded = false;
    bool m_bErrEnded = false;
    std::size_t m_uiSeen = 0;
    bool m_bInputOpen = true;
    bool m_bFinished = false;
    CommandResult m_oResult;
    std::thread m_oOutReader;
    std::thread m_oErrReader;
};

} // namespace velcore_test
