#pragma once
#include <VelPlatformExport.h>

#include <mutex>
#include <string>

// A buffer variable of the flowcharts: bytes with a selected range.
// Position -1 with length 0 selects the whole buffer; more generally a
// negative position starts at the first byte and a length of 0 or less runs
// to the last one. A range beyond the end is cut at the end.
// Thread-safe: the banner reads buffers on the interpreter thread while a
// host may change them from another.
class VELPLATFORM_API C_BufferModel
{
public:
    C_BufferModel();
    explicit C_BufferModel(const std::string& bytes);
    C_BufferModel(const C_BufferModel& other);
    C_BufferModel& operator=(const C_BufferModel& other);
    virtual ~C_BufferModel();

    void SetPosition(int position);
    void SetLongueur(int length);
    int GetPosition() const;
    int GetLongueur() const;

    // Appends the selected bytes to text.
    void AddToString(std::string& text) const;

    void SetBytes(const std::string& bytes);
    std::string GetBytes() const;
    // The selected bytes.
    std::string GetSelection() const;

protected:
    mutable std::mutex m_mutex;
    std::string m_sData;
    int m_iPosition;
    int m_iLength;
};
