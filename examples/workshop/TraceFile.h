// SPDX-License-Identifier: BSL-1.0
#pragma once
// The demo's trace file: one well-formed XML document whose root holds the
// trace records in the order they come (headers, cells, roles).
#include <VelTraceMngr/C_TraceManager.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace workshop {

class TraceFile
{
public:
    // Writes the document into file, created at path (OutputFolder).
    TraceFile(const std::string& path, std::unique_ptr<std::ostream> file);
    // Closes the document (also when the run failed half-way).
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Appends one record: XML text without declaration.
    void Write(const std::string& kind, const std::string& session, const std::string& record);
    // Makes this file the trace manager's sink.
    void AttachTo(C_TraceManager& manager);
    // Ends the document; false when any of it could not be written.
    bool Close();

    const std::string& Path() const { return m_sPath; }
    int RecordCount() const;

private:
    std::string m_sPath;
    mutable std::mutex m_mutex;
    std::unique_ptr<std::ostream> m_pFile;
    int m_iRecords = 0;
    bool m_bClosed = false;
};

} // namespace workshop
