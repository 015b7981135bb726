// SPDX-License-Identifier: BSL-1.0
#pragma once
// A Poco channel that keeps every message it receives, so tests can assert
// the exact texts the library logs. Install() routes every logger (the
// debug streams and the alert log) to one capturing channel.
#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Message.h>
#include <Poco/Timestamp.h>

#include <mutex>
#include <string>
#include <vector>

namespace velcore_test {

struct CapturedLine
{
    std::string m_sSource; // logger name: "" for the default stream, ".\src\X", "C_Trace_Alert"
    std::string m_sText;
    long m_lPid = 0;       // what the message says of where it came from
    std::string m_sThread; // the Poco thread's name, empty for other threads
    Poco::Timestamp m_time;
};

class CapturingChannel : public Poco::Channel
{
public:
    using Ptr = Poco::AutoPtr<CapturingChannel>;

    // Routes all loggers, present and future, to a fresh capturing channel.
    static Ptr Install();

    void log(const Poco::Message& message) override;

    std::vector<CapturedLine> Lines() const;
    // Texts only, in order; optionally only those of one source.
    std::vector<std::string> Texts() const;
    std::vector<std::string> TextsFrom(const std::string& source) const;
    // Number of lines whose text equals text exactly.
    std::size_t Count(const std::string& text) const;
    bool Contains(const std::string& text) const { return Count(text) != 0; }
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<CapturedLine> m_vLines;
};

} // namespace velcore_test
