// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_BufferModel.h>
#include <VelCtxt/C_TextBufferModel.h>

/// A variable of the flowcharts linked to an edit box. Its kind tells which of
/// its values is meaningful: 1 a number, 2 a byte buffer, 3 a text buffer; the
/// host may use other kinds.
/// \ingroup platform
class VELPLATFORM_API C_VarModel
{
public:
    /// The kinds the edit box renders.
    enum E_Kind { E_KIND_NUMBER = 1, E_KIND_BUFFER = 2, E_KIND_TEXTBUFFER = 3 };

    /// A variable of kind 0 (none the edit box renders), value 0, empty buffers.
    C_VarModel() = default;
    /// A variable of the kind given, value 0, empty buffers.
    explicit C_VarModel(int kind) : m_iKind(kind) {}
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_VarModel();

    /// The variable's kind (see E_Kind).
    virtual int GetKind() const { return m_iKind; }
    /// The value of a number variable.
    virtual double GetValue() const { return m_dValue; }
    /// The bytes of a byte-buffer variable, with their selection.
    virtual const C_BufferModel& GetBufferModel() const { return m_oBuffer; }
    /// The text of a text-buffer variable, with its selection.
    virtual const C_TextBufferModel& GetTextBufferModel() const { return m_oTextBuffer; }

    /// Replaces the kind.
    void SetKind(int kind) { m_iKind = kind; }
    /// Replaces the number value.
    void SetValue(double value) { m_dValue = value; }
    /// The byte buffer, to fill.
    C_BufferModel& Buffer() { return m_oBuffer; }
    /// The text buffer, to fill.
    C_TextBufferModel& TextBuffer() { return m_oTextBuffer; }

private:
    int m_iKind = 0;
    double m_dValue = 0.0;
    C_BufferModel m_oBuffer;
    C_TextBufferModel m_oTextBuffer;
};
