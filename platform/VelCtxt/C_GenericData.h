#pragma once
#include <VelCtxt/C_TextBufferModel.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

// Generic data of a context: named text buffers. GetTextBuffer creates an
// empty buffer on first use; the reference stays valid for the life of the
// data. Copies hold their own buffers. Thread-safe.
class VELPLATFORM_API C_GenericData
{
public:
    C_GenericData() = default;
    C_GenericData(const C_GenericData& other);
    C_GenericData& operator=(const C_GenericData& other);
    virtual ~C_GenericData() = default;

    C_TextBufferModel& GetTextBuffer(const std::string& name);
    bool HasTextBuffer(const std::string& name) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<C_TextBufferModel>> m_mBuffers;
};
