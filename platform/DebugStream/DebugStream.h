// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace Poco {
class Logger;
}

/// @file
/// The debug stream through which the library logs, and its end-of-line
/// manipulators.

/// The debug stream. A caller acquires a stream by name (null: the default
/// stream), chains text with operator<< and ends the line with dbgstrm_endl or
/// endl. Each finished line goes to the Poco logger named after the stream (the
/// root logger for the default stream) at information priority, so hosts route
/// it with Poco's logging configuration.
///
/// A line is assembled per thread, so text of different threads never mixes.
/// A line is finished by the end-of-line manipulators, and also when the text
/// written so far ends with a line feed (many callers end their text with "\n"
/// and no manipulator); the line feed then stays part of the message text.
/// Logging never throws and never changes the caller's control flow.
///
/// A stream keeps its logger once it has looked it up. Changes made to that
/// logger (its channel, its level, Logger::setChannel for a name prefix)
/// apply at once; after Logger::destroy or Logger::shutdown has dropped it,
/// the stream looks its logger up again at its next line.
/// \ingroup platform
class VELPLATFORM_API DebugStream
{
public:
    /// The stream named name, made on first use and kept to process exit;
    /// null gives the default stream. Names are source paths such as
    /// ".\src\C_ProcessManager".
    static DebugStream& acqFlux(const char* name);

    /// Appends text to the calling thread's line; null appends "(null)".
    DebugStream& operator<<(const char* text);
    /// Appends text to the calling thread's line.
    DebugStream& operator<<(const std::string& text);
    /// Appends value in decimal.
    DebugStream& operator<<(int value);
    /// Appends value in decimal.
    DebugStream& operator<<(unsigned long value);
    /// Appends value as printf's "%g" writes it.
    DebugStream& operator<<(double value);
    /// Appends value in decimal. Further integer widths, so that DWORD and
    /// long values chain unambiguously.
    DebugStream& operator<<(unsigned int value);
    /// Appends value in decimal.
    DebugStream& operator<<(long value);
    /// Applies a manipulator such as dbgstrm_endl to the stream.
    DebugStream& operator<<(DebugStream& (*manipulator)(DebugStream&));

    /// Ends the current line of the calling thread and hands it to the logger.
    void endLine();

    /// Whether a line finished now would reach a channel: the stream's
    /// logger lets information through and has a channel. A caller may skip
    /// building lines that would be dropped; the answer follows changes to
    /// the logger at once.
    bool enabled();

    /// The stream's name: the name of its logger, empty for the default
    /// stream.
    const std::string& name() const { return m_sName; }

    DebugStream(const DebugStream&) = delete;
    DebugStream& operator=(const DebugStream&) = delete;

private:
    explicit DebugStream(const std::string& name);
    ~DebugStream() = default;
    void append(const char* text, std::size_t length);
    Poco::Logger& logger();

    std::string m_sName;
    // The logger of m_sName; the stream holds a reference to each logger
    // it has kept, so none of them can go while a line is being written.
    std::atomic<Poco::Logger*> m_pLogger{nullptr};
    std::mutex m_loggerMutex;
};

/// Ends the calling thread's line on stream: `stream << text << dbgstrm_endl`.
/// \ingroup platform
VELPLATFORM_API DebugStream& dbgstrm_endl(DebugStream& stream);
/// The same as dbgstrm_endl.
/// \ingroup platform
VELPLATFORM_API DebugStream& endl(DebugStream& stream);
