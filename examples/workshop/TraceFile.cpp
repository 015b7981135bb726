#include "TraceFile.h"

#include <stdexcept>

namespace workshop {

namespace {
std::string Attribute(const std::string& text)
{
    std::string out;
    for (char c : text)
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    return out;
}
} // namespace

TraceFile::TraceFile(const std::string& path) : m_sPath(path), m_oFile(path, std::ios::binary | std::ios::trunc)
{
    if (!m_oFile)
        throw std::runtime_error("cannot create the trace file " + path);
    m_oFile << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WorkshopTrace>\n";
}

TraceFile::~TraceFile()
{
    Close();
}

void TraceFile::Write(const std::string& kind, const std::string& session, const std::string& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bClosed)
        return;
    m_oFile << "  <Record kind=\"" << Attribute(kind) << "\" session=\"" << Attribute(session) << "\">" << record
            << "</Record>\n";
    m_oFile.flush();
    ++m_iRecords;
}

void TraceFile::AttachTo(C_TraceManager& manager)
{
    manager.SetTraceSink([this](const S_TraceRecord& record) {
        Write(record.m_sCategory, record.m_sSession, record.m_sContent);
    });
}

void TraceFile::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bClosed)
        return;
    m_bClosed = true;
    m_oFile << "</WorkshopTrace>\n";
    m_oFile.close();
}

int TraceFile::RecordCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iRecords;
}

} // namespace workshop
