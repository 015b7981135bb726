// SPDX-License-Identifier: BSL-1.0
#pragma once
// While it lives, keeps the text of the lines logged to the root logger
// (the library's default debug stream), so that a command can name the
// library's reason for a failure in its own error line. The lines still
// reach the channel that was there (standard error with --verbose), which is
// put back at destruction.
#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/EventChannel.h>
#include <Poco/Message.h>

#include <string>
#include <vector>

namespace velcore_tool {

class LastLogLine
{
public:
    LastLogLine();
    ~LastLogLine();
    LastLogLine(const LastLogLine&) = delete;
    LastLogLine& operator=(const LastLogLine&) = delete;

    // The last line's text without its line end; empty when none came.
    const std::string& Text() const { return m_sText; }
    // Every line's text without its line end, in the order logged.
    const std::vector<std::string>& Lines() const { return m_vLines; }

private:
    void OnMessage(const void* sender, const Poco::Message& message);

    Poco::AutoPtr<Poco::Channel> m_pReplaced;
    Poco::AutoPtr<Poco::EventChannel> m_pEvents;
    std::string m_sText;
    std::vector<std::string> m_vLines;
};

} // namespace velcore_tool
