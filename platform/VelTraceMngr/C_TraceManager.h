#pragma once
#include <VelPlatformExport.h>

#include <VelTraceMngr/E_TRACE_LEVEL.h>

#include <functional>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

// One record handed to the trace sink.
struct VELPLATFORM_API S_TraceRecord
{
    std::string m_sCategory;
    E_TRACE_LEVEL m_eLevel;
    std::string m_sContent;
    std::string m_sSession;
    bool m_bFlag;
};

// The diagnostic trace manager. Categories are enabled by name (all are
// disabled at first); records of enabled categories go to the sink the host
// sets: a file, where each record is appended on a line of its own, or a
// callback. The complete-header setting and the trace dates are kept here
// for the trace header. Thread-safe.
class VELPLATFORM_API C_TraceManager
{
public:
    using Sink = std::function<void(const S_TraceRecord&)>;

    static C_TraceManager& GetInstance();

    // Whether records of category at level are wanted. The session is not
    // looked at.
    bool IsEnabled(const std::string& category, E_TRACE_LEVEL level, const std::string& session) const;
    // Hands one record to the sink; records of a disabled category, or any
    // record while no sink is set, are dropped.
    void Trace(const std::string& category, E_TRACE_LEVEL level, const std::string& content,
               const std::string& session, bool flag);

    void SetCategoryEnabled(const std::string& category, bool enabled);
    // Sets the sink to a callback, or to a file opened for appending; an
    // empty callback or path removes the sink. SetTraceFile returns false
    // when the file cannot be opened.
    void SetTraceSink(Sink sink);
    bool SetTraceFile(const std::string& path);

    // 1 means complete trace headers.
    int GetCompleteHeader() const;
    void SetCompleteHeader(int value);

    // Date texts, ISO 8601 in UTC ("2026-12-22T14:51:03Z"). The start date is
    // taken at construction and by UpdateStartDate; the fixed dates are the
    // host's and start empty. The time zone is the offset of local time
    // ("+01:00") unless the host sets another text.
    void GetTraceStartDate(std::string& date) const;
    void GetTraceFixedStartDate(std::string& date) const;
    void GetTraceFixedEndDate(std::string& date) const;
    void GetTimeZone(std::string& zone) const;
    void UpdateStartDate();
    // Sets the start date text until the next UpdateStartDate.
    void SetTraceStartDate(const std::string& date);
    void SetTraceFixedStartDate(const std::string& date);
    void SetTraceFixedEndDate(const std::string& date);
    void SetTimeZone(const std::string& zone);

    C_TraceManager(const C_TraceManager&) = delete;
    C_TraceManager& operator=(const C_TraceManager&) = delete;

private:
    C_TraceManager();
    ~C_TraceManager();

    mutable std::mutex m_mutex;
    std::set<std::string> m_sEnabled;
    Sink m_fSink;
    std::ofstream m_oFile;
    int m_iCompleteHeader = 0;
    std::string m_sStartDate;
    std::string m_sFixedStartDate;
    std::string m_sFixedEndDate;
    std::string m_sTimeZone;
};
