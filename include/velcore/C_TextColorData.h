// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

/// The colour attribute of a text format: red, green and blue bytes.
/// \ingroup screen
class VELCORE_API C_TextColorData
{
public:
    /// Black: all three bytes 0.
    C_TextColorData();
    /// The colour of the three bytes given.
    C_TextColorData(unsigned char red, unsigned char green, unsigned char blue);
    /// Copies the three bytes.
    C_TextColorData(const C_TextColorData& other);
    /// Copies the three bytes.
    C_TextColorData& operator=(const C_TextColorData& other);
    virtual ~C_TextColorData();

    /// The red byte.
    unsigned char GetRedValue() const;
    /// The green byte.
    unsigned char GetGreenValue() const;
    /// The blue byte.
    unsigned char GetBlueValue() const;
    /// Replaces the red byte.
    void SetRedValue(unsigned char value);
    /// Replaces the green byte.
    void SetGreenValue(unsigned char value);
    /// Replaces the blue byte.
    void SetBlueValue(unsigned char value);

private:
    unsigned char m_ucRed;
    unsigned char m_ucGreen;
    unsigned char m_ucBlue;
};
