// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TextSizeData.h>

#include <utility>

// Holds a text size as a string, not a number: it is neither parsed nor checked, so malformed text
// is kept exactly as given.
C_TextSizeData::C_TextSizeData() = default;

C_TextSizeData::C_TextSizeData(const std::string& size) : m_sSize(size) {}

C_TextSizeData::C_TextSizeData(const C_TextSizeData& other) = default;

C_TextSizeData& C_TextSizeData::operator=(const C_TextSizeData& other) = default;

C_TextSizeData::~C_TextSizeData() = default;

const std::string& C_TextSizeData::GetSize() const
{
    return m_sSize;
}

void C_TextSizeData::SetSize(const std::string& size)
{
    m_sSize = size;
}
