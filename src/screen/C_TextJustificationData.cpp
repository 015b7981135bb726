// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TextJustificationData.h>

#include <utility>

// Holds a justification as free text, empty by default, with no check against a list of accepted
// values. Copies duplicate the string, so changing one leaves the other as it was.
C_TextJustificationData::C_TextJustificationData() = default;

C_TextJustificationData::C_TextJustificationData(const std::string& justification) : m_sJustification(justification) {}

C_TextJustificationData::C_TextJustificationData(const C_TextJustificationData& other) = default;

C_TextJustificationData& C_TextJustificationData::operator=(const C_TextJustificationData& other) = default;

C_TextJustificationData::~C_TextJustificationData() = default;

const std::string& C_TextJustificationData::GetJustification() const
{
    return m_sJustification;
}

void C_TextJustificationData::SetJustification(const std::string& justification)
{
    m_sJustification = justification;
}
