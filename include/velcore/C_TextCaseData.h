#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The letter case attribute of a text format, stored exactly as given; its
/// vocabulary is the display layer's.
class VELCORE_API C_TextCaseData
{
public:
    C_TextCaseData();
    explicit C_TextCaseData(const std::string& textCase);
    C_TextCaseData(const C_TextCaseData& other);
    C_TextCaseData& operator=(const C_TextCaseData& other);
    virtual ~C_TextCaseData();

    const std::string& GetTextCase() const;
    void SetTextCase(std::string textCase);

private:
    std::string m_sTextCase;
};
