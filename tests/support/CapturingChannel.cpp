// SPDX-License-Identifier: BSL-1.0
#include "support/CapturingChannel.h"

#include <Poco/Logger.h>

namespace velcore_test {

// Collects log messages from any thread into one list that tests can query. Install() hooks a new
// channel into Poco's loggers, which then call log(); the loggers hold their own references to it.
// Each query takes the same mutex and returns a copy or a count, so results stay stable while
// logging goes on.
CapturingChannel::Ptr CapturingChannel::Install()
{
    Ptr channel(new CapturingChannel());
    // Loggers created later inherit their channel from an ancestor, in the end the root.
    Poco::Logger::root().setChannel(channel);
    // Existing loggers took their channel at creation and do not follow the root, so they are
    // switched here.
    Poco::Logger::setChannel("", channel);
    // Trace is the lowest priority, so no message is filtered out before it reaches the channel.
    Poco::Logger::setLevel("", Poco::Message::PRIO_TRACE);
    return channel;
}

void CapturingChannel::log(const Poco::Message& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vLines.push_back(
        CapturedLine{message.getSource(), message.getText(), message.getPid(), message.getThread(), message.getTime()});
}

std::vector<CapturedLine> CapturingChannel::Lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vLines;
}

std::vector<std::string> CapturingChannel::Texts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& line : m_vLines)
        texts.push_back(line.m_sText);
    return texts;
}

std::vector<std::string> CapturingChannel::TextsFrom(const std::string& source) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& line : m_vLines)
        if (line.m_sSource == source)
            texts.push_back(line.m_sText);
    return texts;
}

std::size_t CapturingChannel::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = 0;
    for (const auto& line : m_vLines)
        if (line.m_sText == text)
            ++count;
    return count;
}

void CapturingChannel::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vLines.clear();
}

} // namespace velcore_test
