// SPDX-License-Identifier: BSL-1.0
#include "LastLogLine.h"

#include <Poco/Delegate.h>
#include <Poco/Logger.h>
#include <Poco/SplitterChannel.h>

namespace velcore_tool {

// Puts a splitter on the root logger that feeds both the channel found there and an event channel,
// whose handler stores each message. The destructor puts the found channel back before it unhooks
// the handler, so nested objects must end in the reverse order of their creation.
LastLogLine::LastLogLine() : m_pReplaced(Poco::Logger::root().getChannel()), m_pEvents(new Poco::EventChannel)
{
    m_pEvents->messageLogged += Poco::delegate(this, &LastLogLine::OnMessage);
    Poco::AutoPtr<Poco::SplitterChannel> both(new Poco::SplitterChannel);
    if (m_pReplaced)
        both->addChannel(m_pReplaced);
    both->addChannel(m_pEvents);
    Poco::Logger::root().setChannel(both);
}

LastLogLine::~LastLogLine()
{
    Poco::Logger::root().setChannel(m_pReplaced);
    m_pEvents->messageLogged -= Poco::delegate(this, &LastLogLine::OnMessage);
}

void LastLogLine::OnMessage(const void*, const Poco::Message& message)
{
    m_sText = message.getText();
    while (!m_sText.empty() && (m_sText.back() == '\n' || m_sText.back() == '\r'))
        m_sText.pop_back();
    m_vLines.push_back(m_sText);
}

} // namespace velcore_tool
