#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

class C_VarModel;

/// The settings of an edit box and the variable it is linked to. The box only
/// refers to the variable: copies share it and nothing deletes it here.
class VELCORE_API C_EditBoxData
{
public:
    C_EditBoxData();
    C_EditBoxData(const C_EditBoxData& other);
    C_EditBoxData& operator=(const C_EditBoxData& other);
    virtual ~C_EditBoxData();

    bool IsReadOnly() const;
    void SetReadOnly(bool value);
    bool IsPassword() const;
    void SetPassword(bool value);
    bool IsMandatory() const;
    void SetMandatory(bool value);
    /// -1 for a box given no maximum.
    long GetMaxLength() const;
    void SetMaxLength(long value);
    C_VarModel* GetLinkedVar();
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
