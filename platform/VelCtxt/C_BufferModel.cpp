// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_BufferModel.h>

#include <algorithm>
#include <utility>

// Keeps a byte string and a selected range together under one mutex per object. The setters store
// position and length unchecked; GetSelection fits them to the current bytes at each read, so
// SetBytes can leave the range alone.
C_BufferModel::C_BufferModel() : m_iPosition(-1), m_iLength(0) {}

C_BufferModel::C_BufferModel(const std::string& bytes) : m_sData(bytes), m_iPosition(-1), m_iLength(0) {}

C_BufferModel::C_BufferModel(const C_BufferModel& other) : m_iPosition(-1), m_iLength(0)
{
    std::lock_guard<std::mutex> lock(other.m_mutex);
    m_sData = other.m_sData;
    m_iPosition = other.m_iPosition;
    m_iLength = other.m_iLength;
}

C_BufferModel& C_BufferModel::operator=(const C_BufferModel& other)
{
    if (this == &other)
        return *this;
    // Copying through locals means the two mutexes are not held together, so two threads assigning
    // a pair of buffers to each other cannot deadlock.
    std::string data;
    int position, length;
    {
        std::lock_guard<std::mutex> lock(other.m_mutex);
        data = other.m_sData;
        position = other.m_iPosition;
        length = other.m_iLength;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sData = std::move(data);
    m_iPosition = position;
    m_iLength = length;
    return *this;
}

C_BufferModel::~C_BufferModel() = default;

void C_BufferModel::SetPosition(int position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iPosition = position;
}

void C_BufferModel::SetLongueur(int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iLength = length;
}

int C_BufferModel::GetPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iPosition;
}

int C_BufferModel::GetLongueur() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iLength;
}

std::string C_BufferModel::GetSelection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t size = m_sData.size();
    const std::size_t start = m_iPosition < 0 ? 0 : static_cast<std::size_t>(m_iPosition);
    // Also covers an empty buffer, and keeps the subtraction below from wrapping around.
    if (start >= size)
        return std::string();
    const std::size_t available = size - start;
    // With 10 bytes and position 4, available is 6: length 3 gives 3, length 20 gives 6, and
    // length 0 also gives 6, where min alone would give 0.
    const std::size_t count =
        m_iLength <= 0 ? available : std::min<std::size_t>(available, static_cast<std::size_t>(m_iLength));
    return m_sData.substr(start, count);
}

void C_BufferModel::AddToString(std::string& text) const
{
    // GetSelection takes the mutex, which is not recursive, so it must not be locked here.
    text += GetSelection();
}

void C_BufferModel::SetBytes(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sData = bytes;
}

std::string C_BufferModel::GetBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sData;
}
