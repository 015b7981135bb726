// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <VelTraceMngr/E_TRACE_LEVEL.h>

#include <functional>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

/// One record handed to the trace sink.
/// \ingroup platform
struct VELPLATFORM_API S_TraceRecord
{
    std::string m_sCategory; ///< "Content.Role", "Content.Cells", or the host's
    E_TRACE_LEVEL m_eLevel;  ///< 1 for the library's records
    std::string m_sContent;  ///< the record's XML text
    std::string m_sSession;  ///< the session the record belongs to
    bool m_bFlag;            ///< true for the library's records; its meaning is the host's
};

/// The diagnostic trace manager. Categories are enabled by name (all are
/// disabled at first); records of enabled categories go to the sink the host
/// sets: a file, where each record is appended on a line of its own, or a
/// callback. The complete-header setting and the trace dates are kept here
/// for the trace header. Thread-safe.
/// \ingroup platform
class VELPLATFORM_API C_TraceManager
{
public:
    /// A callback that takes each record; it runs outside the manager's lock.
    using Sink = std::function<void(const S_TraceRecord&)>;

    /// The process's one trace manager: no category enabled, no sink.
    static C_TraceManager& GetInstance();

    /// Whether records of category at level are wanted. The session is not
    /// looked at.
    bool IsEnabled(const std::string& category, E_TRACE_LEVEL level, const std::string& session) const;
    /// Hands one record to the sink; records of a disabled category, or any
    /// record while no sink is set, are dropped.
    void Trace(const std::string& category, E_TRACE_LEVEL level, const std::string& content,
               const std::string& session, bool flag);

    /// Enables or disables the records of category.
    void SetCategoryEnabled(const std::string& category, bool enabled);
    /// Sets the sink to a callback, or to a file opened for appending; an
    /// empty callback or path removes the sink. SetTraceFile returns false
    /// when the file cannot be opened. A new sink replaces the old one,
    /// file or callback.
    void SetTraceSink(Sink sink);
    /// Appends the records to the file at path from now on, each on a line
    /// of its own; false when it cannot be opened.
    bool SetTraceFile(const std::string& path);

    /// 1 means complete trace headers.
    int GetCompleteHeader() const;
    /// Replaces the complete-header setting (0 at first).
    void SetCompleteHeader(int value);

    /// The start date text. Date texts are ISO 8601 in UTC
    /// ("2026-12-22T14:51:03Z"). The start date is
    /// taken at construction and by UpdateStartDate; the fixed dates are the
    /// host's and start empty. The time zone is the offset of local time
    /// ("+01:00") unless the host sets another text.
    void GetTraceStartDate(std::string& date) const;
    /// The fixed start date the host set; empty at first.
    void GetTraceFixedStartDate(std::string& date) const;
    /// The fixed end date the host set; empty at first.
    void GetTraceFixedEndDate(std::string& date) const;
    /// The time zone text, such as "+01:00".
    void GetTimeZone(std::string& zone) const;
    /// Takes the current time as the start date.
    void UpdateStartDate();
    /// Sets the start date text until the next UpdateStartDate.
    void SetTraceStartDate(const std::string& date);
    /// Replaces the fixed start date text.
    void SetTraceFixedStartDate(const std::string& date);
    /// Replaces the fixed end date text.
    void SetTraceFixedEndDate(const std::string& date);
    /// Replaces the time zone text.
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
