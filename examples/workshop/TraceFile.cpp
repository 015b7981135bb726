// SPDX-License-Identifier: BSL-1.0
#include "TraceFile.h"

#include <utility>

namespace workshop {

namespace {
// Makes text fit for an attribute in double quotes. It goes by input character, so the ampersands
// it adds are not escaped again: a<b&c becomes a&lt;b&amp;c.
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

// file must not be null, as the declaration and the opening root tag go out at once.
TraceFile::TraceFile(const std::string& path, std::unique_ptr<std::ostream> file)
    : m_sPath(path), m_pFile(std::move(file))
{
    *m_pFile << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WorkshopTrace>\n";
}

TraceFile::~TraceFile()
{
    Close();
}

// kind and session are escaped, but record goes in as it is and must be well-formed XML itself.
// After Close a record is dropped and not counted.
void TraceFile::Write(const std::string& kind, const std::string& session, const std::string& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bClosed)
        return;
    *m_pFile << "  <Record kind=\"" << Attribute(kind) << "\" session=\"" << Attribute(session) << "\">" << record
            << "</Record>\n";
    m_pFile->flush();
    ++m_iRecords;
}

// The sink keeps a pointer to this object, which must therefore outlive the manager's use of it.
void TraceFile::AttachTo(C_TraceManager& manager)
{
    manager.SetTraceSink([this](const S_TraceRecord& record) {
        Write(record.m_sCategory, record.m_sSession, record.m_sContent);
    });
}

bool TraceFile::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The end tag is written once; a later call, such as the destructor's, only reports the state.
    if (!m_bClosed)
    {
        m_bClosed = true;
        *m_pFile << "</WorkshopTrace>\n";
        m_pFile->flush();
    }
    // Stream errors stay set, so a failed write of an early record still shows here.
    return m_pFile->good();
}

int TraceFile::RecordCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iRecords;
}

} // namespace workshop
