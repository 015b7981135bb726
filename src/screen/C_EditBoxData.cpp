// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_EditBoxData.h>

#include <VelCtxt/BufferRendering.h>
#include <VelCtxt/C_VarModel.h>

#include <algorithm>
#include <cstring>

// Holds the settings of one edit box and a pointer to a linked variable, whose value it turns into
// text on request. The flags and the length limit are only stored here and are not applied to that
// text. The variable is read anew on each conversion, so it must outlive its use through this
// object.
C_EditBoxData::C_EditBoxData()
    : m_bReadOnly(false), m_bPassword(false), m_bMandatory(false), m_lMaxLength(-1), m_pLinkedVar(nullptr)
{
}

C_EditBoxData::C_EditBoxData(const C_EditBoxData& other) = default;

C_EditBoxData& C_EditBoxData::operator=(const C_EditBoxData& other) = default;

// The linked variable is not deleted, because it is not owned here; copies of this object point to
// the same one.
C_EditBoxData::~C_EditBoxData()
{
    m_pLinkedVar = nullptr;
}

bool C_EditBoxData::IsReadOnly() const
{
    return m_bReadOnly;
}

void C_EditBoxData::SetReadOnly(bool value)
{
    m_bReadOnly = value;
}

bool C_EditBoxData::IsPassword() const
{
    return m_bPassword;
}

void C_EditBoxData::SetPassword(bool value)
{
    m_bPassword = value;
}

bool C_EditBoxData::IsMandatory() const
{
    return m_bMandatory;
}

void C_EditBoxData::SetMandatory(bool value)
{
    m_bMandatory = value;
}

long C_EditBoxData::GetMaxLength() const
{
    return m_lMaxLength;
}

void C_EditBoxData::SetMaxLength(long value)
{
    m_lMaxLength = value;
}

C_VarModel* C_EditBoxData::GetLinkedVar()
{
    return m_pLinkedVar;
}

void C_EditBoxData::SetLinkedVar(C_VarModel* variable)
{
    m_pLinkedVar = variable;
}

void C_EditBoxData::LinkedVar2Str(std::string& text)
{
    // Without a linked variable, text keeps what the caller had in it.
    if (!m_pLinkedVar)
        return;
    switch (m_pLinkedVar->GetKind())
    {
    case 1:
        Float2Str(text, m_pLinkedVar->GetValue());
        break;
    case 2:
        Buffer2Str(text, m_pLinkedVar->GetBufferModel());
        // strchr also matches the terminating zero of its set, so without the first test zero
        // characters would be erased too. "1A 2B\r\n" becomes "1A2B".
        text.erase(std::remove_if(text.begin(), text.end(),
                                  [](char c) { return c != '\0' && std::strchr(" \t\r\n", c) != nullptr; }),
                   text.end());
        break;
    case 3:
        TextBuffer2Str(text, m_pLinkedVar->GetTextBufferModel(), true);
        break;
    default:
        break;
    }
}
