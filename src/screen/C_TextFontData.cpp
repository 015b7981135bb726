// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TextFontData.h>

#include <utility>

// Holds one font name, empty by default and stored as given, without a check that such a font
// exists.
C_TextFontData::C_TextFontData() = default;

C_TextFontData::C_TextFontData(const std::string& name) : m_sFontName(name) {}

C_TextFontData::C_TextFontData(const C_TextFontData& other) = default;

C_TextFontData& C_TextFontData::operator=(const C_TextFontData& other) = default;

C_TextFontData::~C_TextFontData() = default;

// The returned reference follows later SetFontName calls.
const std::string& C_TextFontData::GetFontName() const
{
    return m_sFontName;
}

void C_TextFontData::SetFontName(const std::string& name)
{
    m_sFontName = name;
}
