// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TextColorData.h>

// Holds a colour as three unsigned char channels, black (0, 0, 0) by default. The channels are
// independent, so changing a whole colour through the setters takes three calls.
C_TextColorData::C_TextColorData() : m_ucRed(0), m_ucGreen(0), m_ucBlue(0) {}

C_TextColorData::C_TextColorData(unsigned char red, unsigned char green, unsigned char blue)
    : m_ucRed(red), m_ucGreen(green), m_ucBlue(blue)
{
}

C_TextColorData::C_TextColorData(const C_TextColorData& other) = default;

C_TextColorData& C_TextColorData::operator=(const C_TextColorData& other) = default;

C_TextColorData::~C_TextColorData() = default;

unsigned char C_TextColorData::GetRedValue() const
{
    return m_ucRed;
}

unsigned char C_TextColorData::GetGreenValue() const
{
    return m_ucGreen;
}

unsigned char C_TextColorData::GetBlueValue() const
{
    return m_ucBlue;
}

// A wider argument is converted before it gets here, so 256 arrives as 0 and is not clamped to
// 255.
void C_TextColorData::SetRedValue(unsigned char value)
{
    m_ucRed = value;
}

void C_TextColorData::SetGreenValue(unsigned char value)
{
    m_ucGreen = value;
}

void C_TextColorData::SetBlueValue(unsigned char value)
{
    m_ucBlue = value;
}
