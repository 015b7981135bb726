// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TextCaseData.h>

#include <utility>

// Wraps one text case string, which is empty by default and stored as given, without a check.
C_TextCaseData::C_TextCaseData() = default;

C_TextCaseData::C_TextCaseData(const std::string& textCase) : m_sTextCase(textCase) {}

C_TextCaseData::C_TextCaseData(const C_TextCaseData& other) = default;

C_TextCaseData& C_TextCaseData::operator=(const C_TextCaseData& other) = default;

C_TextCaseData::~C_TextCaseData() = default;

const std::string& C_TextCaseData::GetTextCase() const
{
    return m_sTextCase;
}

// The by-value parameter is already a private copy, so it can be moved.
void C_TextCaseData::SetTextCase(std::string textCase)
{
    m_sTextCase = std::move(textCase);
}
