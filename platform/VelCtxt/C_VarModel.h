#pragma once
#include <VelCtxt/C_BufferModel.h>
#include <VelCtxt/C_TextBufferModel.h>

// A variable of the flowcharts linked to an edit box. Its kind tells which of
// its values is meaningful: 1 a number, 2 a byte buffer, 3 a text buffer; the
// host may use other kinds.
class VELPLATFORM_API C_VarModel
{
public:
    enum E_Kind { E_KIND_NUMBER = 1, E_KIND_BUFFER = 2, E_KIND_TEXTBUFFER = 3 };

    C_VarModel() = default;
    explicit C_VarModel(int kind) : m_iKind(kind) {}
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_VarModel();

    virtual int GetKind() const { return m_iKind; }
    virtual double GetValue() const { return m_dValue; }
    virtual const C_BufferModel& GetBufferModel() const { return m_oBuffer; }
    virtual const C_TextBufferModel& GetTextBufferModel() const { return m_oTextBuffer; }

    void SetKind(int kind) { m_iKind = kind; }
    void SetValue(double value) { m_dValue = value; }
    C_BufferModel& Buffer() { return m_oBuffer; }
    C_TextBufferModel& TextBuffer() { return m_oTextBuffer; }

private:
    int m_iKind = 0;
    double m_dValue = 0.0;
    C_BufferModel m_oBuffer;
    C_TextBufferModel m_oTextBuffer;
};
