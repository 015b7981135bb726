// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_GenericData.h>

// Owns text buffers by name. The mutex here guards the map, while each buffer guards its own bytes
// with its own mutex, so copying takes the map's lock first and then each buffer's in turn.
C_GenericData::C_GenericData(const C_GenericData& other)
{
    std::lock_guard<std::mutex> lock(other.m_mutex);
    for (const auto& entry : other.m_mBuffers)
        m_mBuffers.emplace(entry.first, std::make_unique<C_TextBufferModel>(*entry.second));
}

C_GenericData& C_GenericData::operator=(const C_GenericData& other)
{
    if (this == &other)
        return *this;
    std::map<std::string, std::unique_ptr<C_TextBufferModel>> copy;
    {
        std::lock_guard<std::mutex> lock(other.m_mutex);
        for (const auto& entry : other.m_mBuffers)
            copy.emplace(entry.first, std::make_unique<C_TextBufferModel>(*entry.second));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // After the swap, copy holds the former buffers; it was declared before the lock, so they are
    // destroyed once the mutex is released.
    m_mBuffers.swap(copy);
    return *this;
}

C_TextBufferModel& C_GenericData::GetTextBuffer(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // For a new name operator[] inserts a null pointer, which the test below fills.
    auto& slot = m_mBuffers[name];
    if (!slot)
        slot = std::make_unique<C_TextBufferModel>();
    return *slot;
}

bool C_GenericData::HasTextBuffer(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mBuffers.count(name) != 0;
}
