// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

class C_VarModel;

/// The settings of an edit box and the variable it is linked to. The box only
/// refers to the variable: copies share it and nothing deletes it here.
/// \ingroup screen
class VELCORE_API C_EditBoxData
{
public:
    /// Editable, plain text, optional, no maximum length, no variable.
    C_EditBoxData();
    /// Copies the settings; the copy links to the same variable.
    C_EditBoxData(const C_EditBoxData& other);
    /// Copies the settings; this box then links to other's variable.
    C_EditBoxData& operator=(const C_EditBoxData& other);
    /// Forgets the variable without deleting it.
    virtual ~C_EditBoxData();

    /// Whether the technician may not change the text.
    bool IsReadOnly() const;
    /// Makes the box read-only or editable.
    void SetReadOnly(bool value);
    /// Whether the box hides what is typed, as for a password.
    bool IsPassword() const;
    /// Makes the box a password box or a plain one.
    void SetPassword(bool value);
    /// Whether the box must be filled in.
    bool IsMandatory() const;
    /// Makes the box mandatory or optional.
    void SetMandatory(bool value);
    /// The most characters the box takes; -1 for a box given no maximum.
    long GetMaxLength() const;
    /// Replaces the maximum length (-1: none).
    void SetMaxLength(long value);
    /// The linked variable, not owned; null when none.
    C_VarModel* GetLinkedVar();
    /// Links the box to variable, which the host keeps alive while the box
    /// refers to it; null unlinks.
    void SetLinkedVar(C_VarModel* variable);

    /// Writes the linked variable's value into text: a number through
    /// Float2Str, a byte buffer through Buffer2Str without any space, tab,
    /// carriage return or line feed, a text buffer through TextBuffer2Str.
    /// Without a variable, or for another kind, text is left as it is.
    void LinkedVar2Str(std::string& text);

private:
    bool m_bReadOnly;
    bool m_bPassword;
    bool m_bMandatory;
    long m_lMaxLength;
    C_VarModel* m_pLinkedVar;
};
