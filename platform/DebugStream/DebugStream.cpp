#include <DebugStream/DebugStream.h>

#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace
{
// Streams live to process exit; references handed out stay valid.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The pending text of each stream for the calling thread.
std::map<const DebugStream*, std::string>& pendingLines()
{
    thread_local std::map<const DebugStream*, std::string> lines;
    return lines;
}
} // namespace

DebugStream::DebugStream(const std::string& name) : m_sName(name) {}

DebugStream& DebugStream::acqFlux(const char* name)
{
    // Never destroyed: loggers may write from static destructors.
    static auto* streams = new std::map<std::string, DebugStream*>();
    const std::string key = name ? name : "";
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = streams->find(key);
    if (it == streams->end())
        it = streams->emplace(key, new DebugStream(key)).first;
    return *it->second;
}

void DebugStream::append(const std::string& text)
{
    try
    {
        std::string& line = pendingLines()[this];
        line += text;
        if (!line.empty() && line.back() == '\n')
            endLine();
    }
    catch (...)
    {
    }
}

void DebugStream::endLine()
{
    try
    {
        auto& lines = pendingLines();
        auto it = lines.find(this);
        std::string text;
        if (it != lines.end())
        {
            text.swap(it->second);
            lines.erase(it);
        }
        Poco::Logger& logger = Poco::Logger::get(m_sName);
        if (logger.information())
            logger.log(Poco::Message(m_sName, text, Poco::Message::PRIO_INFORMATION));
    }
    catch (...)
    {
    }
}

DebugStream& DebugStream::operator<<(const char* text)
{
    append(text ? std::string(text) : std::string("(null)"));
    return *this;
}

DebugStream& DebugStream::operator<<(const std::string& text)
{
    append(text);
    return *this;
}

DebugStream& DebugStream::operator<<(int value)
{
    append(std::to_string(value));
    return *this;
}

DebugStream& DebugStream::operator<<(unsigned long value)
{
    append(std::to_string(value));
    return *this;
}

DebugStream& DebugStream::operator<<(unsigned int value)
{
    append(std::to_string(value));
    return *this;
}

DebugStream& DebugStream::operator<<(long value)
{
    append(std::to_string(value));
    return *this;
}

DebugStream& DebugStream::operator<<(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    append(buffer);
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
