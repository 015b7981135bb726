// SPDX-License-Identifier: BSL-1.0
#include "LogChannel.h"

#include <Poco/FormattingChannel.h>
#include <Poco/Message.h>
#include <Poco/PatternFormatter.h>
#include <Poco/StreamChannel.h>

namespace workshop {

namespace {
// Filters and trims log messages before a Poco formatting channel writes them to the given stream.
// Unless verbose is set, log drops those that begin with this prefix.
const char kPerProcessLine[] = "ProcessManager::IsProcessRunning = Process name : ";
}

LogChannel::LogChannel(std::ostream& file, bool verbose) : m_bVerbose(verbose)
{
    Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter("%Y-%m-%d %H:%M:%S.%i [%p] %s: %t"));
    formatter->setProperty(Poco::PatternFormatter::PROP_TIMES, "local");
    // The stream channel keeps a reference to the stream, which must therefore outlive this
    // channel.
    m_pFormatting = new Poco::FormattingChannel(formatter, new Poco::StreamChannel(file));
}

void LogChannel::log(const Poco::Message& message)
{
    const std::string& text = message.getText();
    // The array size counts the closing null character, hence the minus one.
    if (!m_bVerbose && text.compare(0, sizeof kPerProcessLine - 1, kPerProcessLine) == 0)
        return;
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    if (end == text.size())
        m_pFormatting->log(message);
    else
    {
        // The message is const, so a copy is trimmed.
        Poco::Message trimmed(message);
        trimmed.setText(text.substr(0, end));
        m_pFormatting->log(trimmed);
    }
}

} // namespace workshop
