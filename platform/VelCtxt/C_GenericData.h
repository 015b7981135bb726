// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_TextBufferModel.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

/// Generic data of a context: named text buffers. GetTextBuffer creates an
/// empty buffer on first use; the reference stays valid for the life of the
/// data. Copies hold their own buffers. Thread-safe.
/// \ingroup platform
class VELPLATFORM_API C_GenericData
{
public:
    /// No buffer.
    C_GenericData() = default;
    /// Copies of other's buffers.
    C_GenericData(const C_GenericData& other);
    /// Replaces the buffers with copies of other's.
    C_GenericData& operator=(const C_GenericData& other);
    virtual ~C_GenericData() = default;

    /// The text buffer named name, created empty on first use.
    C_TextBufferModel& GetTextBuffer(const std::string& name);
    /// Whether a buffer named name exists yet.
    bool HasTextBuffer(const std::string& name) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<C_TextBufferModel>> m_mBuffers;
};
