#pragma once
#include <velcore/VelCoreExport.h>

/// The colour attribute of a text format: red, green and blue bytes.
class VELCORE_API C_TextColorData
{
public:
    C_TextColorData();
    C_TextColorData(unsigned char red, unsigned char green, unsigned char blue);
    C_TextColorData(const C_TextColorData& other);
    C_TextColorData& operator=(const C_TextColorData& other);
    virtual ~C_TextColorData();

    unsigned char GetRedValue() const;
    unsigned char GetGreenValue() const;
    unsigned char GetBlueValue() const;
    void SetRedValue(unsigned char value);
    void SetGreenValue(unsigned char value);
    void SetBlueValue(unsigned char value);

private:
    unsigned char m_ucRed;
    unsigned char m_ucGreen;
    unsigned char m_ucBlue;
};
