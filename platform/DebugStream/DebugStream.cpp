// SPDX-License-Identifier: BSL-1.0
#include <DebugStream/DebugStream.h>

#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/Process.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace
{
// Streams live to process exit; references handed out stay valid.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The pending text of each stream for the calling thread. Entries stay
// (streams are few and live forever), so the line of the stream written
// last is found again without a lookup.
struct PendingLines
{
    std::map<const DebugStream*, std::string> m_mLines;
    const DebugStream* m_pLastStream = nullptr;
    std::string* m_pLastLine = nullptr;

    std::string& of(const DebugStream* stream)
    {
        if (stream != m_pLastStream)
        {
            m_pLastLine = &m_mLines[stream];
            m_pLastStream = stream;
        }
        return *m_pLastLine;
    }
};

PendingLines& pendingLines()
{
    thread_local PendingLines lines;
    return lines;
}

// The streams this thread acquired last, by name, so that a caller that
// acquires its stream for every line finds it without the registry's lock.
// Trivially destructible: static destructors may still log after the
// thread's other objects are gone.
struct RecentStreams
{
    static const int kSize = 4;
    static const std::size_t kNameSize = 64; // longer names are not kept here
    char m_aacNames[kSize][kNameSize];
    DebugStream* m_apStreams[kSize];
    int m_iNext;

    DebugStream* find(const char* name) const
    {
        for (int i = 0; i < kSize; ++i)
            if (m_apStreams[i] && std::strcmp(m_aacNames[i], name) == 0)
                return m_apStreams[i];
        return nullptr;
    }
    void add(const char* name, DebugStream* stream)
    {
        const std::size_t length = std::strlen(name);
        if (length >= kNameSize)
            return;
        std::memcpy(m_aacNames[m_iNext], name, length + 1);
        m_apStreams[m_iNext] = stream;
        m_iNext = (m_iNext + 1) % kSize;
    }
};

// The process id the messages carry. Poco::Message asks the system for it
// each time it is built; it is kept here instead, and forgotten in the
// child of a fork.
std::atomic<long> g_processId{0};

long processId()
{
    long pid = g_processId.load(std::memory_order_relaxed);
    if (pid)
        return pid;
#if !defined(_WIN32)
    static const int registered = pthread_atfork(nullptr, nullptr, [] { g_processId.store(0); });
    (void)registered;
#endif
    pid = static_cast<long>(Poco::Process::id());
    g_processId.store(pid, std::memory_order_relaxed);
    return pid;
}

// A message with what Poco::Message's own constructor would give it: the
// time, the process, and the calling Poco thread's id and name.
Poco::Message lineMessage(const std::string& source, const std::string& text)
{
    // Copying a message does not ask for the process id again.
    static const Poco::Message* const prototype = new Poco::Message();
    Poco::Message message(*prototype, text);
    message.setSource(source);
    message.setPriority(Poco::Message::PRIO_INFORMATION);
    message.setTime(Poco::Timestamp());
    message.setPid(processId());
    const Poco::Thread* thread = Poco::Thread::current();
    message.setTid(thread ? thread->id() : 0);
    message.setThread(thread ? thread->name() : std::string());
    return message;
}

// Whether the logger passes a line of the stream on: its level lets
// information through, and it has a channel to pass it to.
bool reaches(const Poco::Logger& logger)
{
    return logger.information() && !logger.getChannel().isNull();
}

// Formats value into buffer; the number of characters.
template <class Integer>
std::size_t formatInteger(char (&buffer)[24], Integer value)
{
    return static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
}
} // namespace

DebugStream::DebugStream(const std::string& name) : m_sName(name) {}

DebugStream& DebugStream::acqFlux(const char* name)
{
    // Never destroyed: loggers may write from static destructors.
    static auto* streams = new std::map<std::string, DebugStream*>();
    const char* key = name ? name : "";
    thread_local RecentStreams recent{};
    if (DebugStream* stream = recent.find(key))
        return *stream;
    DebugStream* stream;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = streams->find(key);
        if (it == streams->end())
            it = streams->emplace(key, new DebugStream(key)).first;
        stream = it->second;
    }
    recent.add(key, stream);
    return *stream;
}

Poco::Logger& DebugStream::logger()
{
    // The logger map holds a reference besides ours while the logger is in
    // it; when ours is the only one left, the logger was dropped.
    Poco::Logger* logger = m_pLogger.load(std::memory_order_acquire);
    if (logger && logger->referenceCount() > 1)
        return *logger;
    std::lock_guard<std::mutex> lock(m_loggerMutex);
    logger = m_pLogger.load(std::memory_order_relaxed);
    if (logger && logger->referenceCount() > 1)
        return *logger;
    logger = &Poco::Logger::get(m_sName);
    logger->duplicate(); // kept for good: another thread may still use the former one
    m_pLogger.store(logger, std::memory_order_release);
    return *logger;
}

void DebugStream::append(const char* text, std::size_t length)
{
    try
    {
        std::string& line = pendingLines().of(this);
        line.append(text, length);
        if (!line.empty() && line.back() == '\n')
            endLine();
    }
    catch (...)
    {
    }
}

bool DebugStream::enabled()
{
    try
    {
        return reaches(logger());
    }
    catch (...)
    {
        return false;
    }
}

void DebugStream::endLine()
{
    try
    {
        // The line is taken before it is logged, so a channel that writes
        // to this stream again starts a line of its own.
        std::string& line = pendingLines().of(this);
        Poco::Logger& log = logger();
        if (!reaches(log))
        {
            line.clear();
            return;
        }
        const Poco::Message message = lineMessage(m_sName, line);
        line.clear();
        log.log(message);
    }
    catch (...)
    {
    }
}

DebugStream& DebugStream::operator<<(const char* text)
{
    static const char kNull[] = "(null)";
    if (text)
        append(text, std::strlen(text));
    else
        append(kNull, sizeof kNull - 1);
    return *this;
}

DebugStream& DebugStream::operator<<(const std::string& text)
{
    append(text.data(), text.size());
    return *this;
}

DebugStream& DebugStream::operator<<(int value)
{
    char buffer[24];
    append(buffer, formatInteger(buffer, value));
    return *this;
}

DebugStream& DebugStream::operator<<(unsigned long value)
{
    char buffer[24];
    append(buffer, formatInteger(buffer, value));
    return *this;
}

DebugStream& DebugStream::operator<<(unsigned int value)
{
    char buffer[24];
    append(buffer, formatInteger(buffer, value));
    return *this;
}

DebugStream& DebugStream::operator<<(long value)
{
    char buffer[24];
    append(buffer, formatInteger(buffer, value));
    return *this;
}

DebugStream& DebugStream::operator<<(double value)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%g", value);
    append(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
    return *this;
}

DebugStream& DebugStream::operator<<(DebugStream& (*manipulator)(DebugStream&))
{
    if (manipulator)
        manipulator(*this);
    return *this;
}

DebugStream& dbgstrm_endl(DebugStream& stream)
{
    stream.endLine();
    return stream;
}

DebugStream& endl(DebugStream& stream)
{
    stream.endLine();
    return stream;
}
