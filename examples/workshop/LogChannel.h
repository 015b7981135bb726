// SPDX-License-Identifier: BSL-1.0
#pragma once
// The channel of the library's log in the demo: each line with its time,
// level and logger (Poco's pattern formatter) into the run's log file, its
// trailing line feed dropped. The process manager's line for every process
// it looks at only with --verbose.
#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>

#include <ostream>

namespace workshop {

class LogChannel : public Poco::Channel
{
public:
    LogChannel(std::ostream& file, bool verbose);

    void log(const Poco::Message& message) override;

private:
    Poco::AutoPtr<Poco::Channel> m_pFormatting;
    bool m_bVerbose;
};

} // namespace workshop
