#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The justification attribute of a text format, stored exactly as given; its
/// vocabulary is the display layer's.
class VELCORE_API C_TextJustificationData
{
public:
    C_TextJustificationData();
    explicit C_TextJustificationData(const std::string& justification);
    C_TextJustificationData(const C_TextJustificationData& other);
    C_TextJustificationData& operator=(const C_TextJustificationData& other);
    virtual ~C_TextJustificationData();

    const std::string& GetJustification() const;
    void SetJustification(const std::string& justification);

private:
    std::string m_sJustification;
};
