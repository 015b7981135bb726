// SPDX-License-Identifier: BSL-1.0
#include <VelTraceMngr/C_TraceManager.h>

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Logger.h>
#include <Poco/Timestamp.h>
#include <Poco/Timezone.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Filters trace records by category and delivers them to a file or a callback, and stores the
// texts used for trace headers. A record passes the category test in Trace, then goes to the open
// file or else to the callback. Installing one kind of sink removes the other, so at most one is
// active. One mutex guards the categories, the sink and the header texts. This helper formats the
// current UTC time.
std::string Now()
{
    return Poco::DateTimeFormatter::format(Poco::Timestamp(), "%Y-%m-%dT%H:%M:%SZ");
}

std::string LocalOffset()
{
    const int seconds = Poco::Timezone::tzd();
    // The sign is dropped here and put back from seconds below, so that division and remainder
    // work on a positive number: -12600 seconds gives 210 minutes and the text "-03:30", and 3600
    // gives "+01:00".
    const int minutes = std::abs(seconds) / 60;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return buffer;
}
} // namespace

// Both texts are taken when GetInstance first runs, so the initial start date is the time of first
// use.
C_TraceManager::C_TraceManager() : m_sStartDate(Now()), m_sTimeZone(LocalOffset()) {}

C_TraceManager::~C_TraceManager() = default;

C_TraceManager& C_TraceManager::GetInstance()
{
    static C_TraceManager instance;
    return instance;
}

bool C_TraceManager::IsEnabled(const std::string& category, E_TRACE_LEVEL level, const std::string&) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return level != E_TRACE_LEVEL_NONE && m_sEnabled.count(category) != 0;
}

void C_TraceManager::Trace(const std::string& category, E_TRACE_LEVEL level, const std::string& content,
                           const std::string& session, bool flag)
{
    // Filled under the lock but called after it is released, so a callback may call the manager
    // again without deadlocking.
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_sEnabled.count(category) == 0)
            return;
        if (m_oFile.is_open())
        {
            // Writing under the lock keeps records from different threads from mixing within a
            // line.
            m_oFile << content << '\n';
            // Flushing after each record hands it to the operating system, so it is not lost in
            // the stream's buffer if the process dies.
            m_oFile.flush();
            return;
        }
        sink = m_fSink;
    }
    if (sink)
        sink(S_TraceRecord{category, level, content, session, flag});
}

void C_TraceManager::SetCategoryEnabled(const std::string& category, bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (enabled)
        m_sEnabled.insert(category);
    else
        m_sEnabled.erase(category);
}

void C_TraceManager::SetTraceSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_oFile.is_open())
        m_oFile.close();
    m_fSink = std::move(sink);
}

bool C_TraceManager::SetTraceFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The old sink goes before the new path is tried, so a failed open leaves no sink at all.
    m_fSink = nullptr;
    if (m_oFile.is_open())
        m_oFile.close();
    if (path.empty())
        return true;
    // Error bits from an earlier failed open or write would otherwise stay on the reused stream.
    m_oFile.clear();
    // Append mode keeps existing records, and binary mode keeps the line end a single byte on
    // Windows too.
    m_oFile.open(path, std::ios::out | std::ios::app | std::ios::binary);
    return m_oFile.is_open();
}

int C_TraceManager::GetCompleteHeader() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iCompleteHeader;
}

void C_TraceManager::SetCompleteHeader(int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iCompleteHeader = value;
}

void C_TraceManager::GetTraceStartDate(std::string& date) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    date = m_sStartDate;
}

void C_TraceManager::GetTraceFixedStartDate(std::string& date) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    date = m_sFixedStartDate;
}

void C_TraceManager::GetTraceFixedEndDate(std::string& date) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    date = m_sFixedEndDate;
}

void C_TraceManager::GetTimeZone(std::string& zone) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    zone = m_sTimeZone;
}

void C_TraceManager::UpdateStartDate()
{
    const std::string now = Now();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sStartDate = now;
}

void C_TraceManager::SetTraceStartDate(const std::string& date)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sStartDate = date;
}

void C_TraceManager::SetTraceFixedStartDate(const std::string& date)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sFixedStartDate = date;
}

void C_TraceManager::SetTraceFixedEndDate(const std::string& date)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sFixedEndDate = date;
}

void C_TraceManager::SetTimeZone(const std::string& zone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sTimeZone = zone;
}
