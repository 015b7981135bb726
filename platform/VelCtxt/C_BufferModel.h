// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <mutex>
#include <string>

/// A buffer variable of the flowcharts: bytes with a selected range.
/// Position -1 with length 0 selects the whole buffer; more generally a
/// negative position starts at the first byte and a length of 0 or less runs
/// to the last one. A range beyond the end is cut at the end.
/// Thread-safe: the banner reads buffers on the interpreter thread while a
/// host may change them from another.
/// \ingroup platform
class VELPLATFORM_API C_BufferModel
{
public:
    /// No bytes; the whole buffer selected.
    C_BufferModel();
    /// The bytes given; the whole buffer selected.
    explicit C_BufferModel(const std::string& bytes);
    /// Copies the bytes and the selection.
    C_BufferModel(const C_BufferModel& other);
    /// Copies the bytes and the selection.
    C_BufferModel& operator=(const C_BufferModel& other);
    virtual ~C_BufferModel();

    /// Moves the start of the selection to byte position (negative: the
    /// first byte).
    void SetPosition(int position);
    /// Sets the length of the selection (0 or less: to the last byte).
    void SetLongueur(int length);
    /// The start of the selection.
    int GetPosition() const;
    /// The length of the selection, as it was set.
    int GetLongueur() const;

    /// Appends the selected bytes to text.
    void AddToString(std::string& text) const;

    /// Replaces the bytes; the selection stays as it was set.
    void SetBytes(const std::string& bytes);
    /// A copy of all the bytes.
    std::string GetBytes() const;
    /// The selected bytes.
    std::string GetSelection() const;

protected:
    /// Guards the three fields below.
    mutable std::mutex m_mutex;
    /// The bytes.
    std::string m_sData;
    /// The start of the selection.
    int m_iPosition;
    /// The length of the selection.
    int m_iLength;
};
