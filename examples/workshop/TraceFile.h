#pragma once
// The demo's trace file: one well-formed XML document whose root holds the
// trace records in the order they come (headers, cells, roles).
#include <VelTraceMngr/C_TraceManager.h>

#include <fstream>
#include <mutex>
#include <string>

namespace workshop {

class TraceFile
{
public:
    // Creates the file; throws when it cannot.
    explicit TraceFile(const std::string& path);
    // Closes the document (also when the run failed half-way).
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Appends one record: XML text without declaration.
    void Write(const std::string& kind, const std::string& session, const std::string& record);
    // Makes this file the trace manager's sink.
    void AttachTo(C_TraceManager& manager);
    void Close();

    const std::string& Path() const { return m_sPath; }
    int RecordCount() const;

private:
    std::string m_sPath;
    mutable std::mutex m_mutex;
    std::ofstream m_oFile;
    int m_iRecords = 0;
    bool m_bClosed = false;
};

} // namespace workshop
