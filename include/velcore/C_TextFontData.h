#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The font name attribute of a text format, stored exactly as given; its
/// vocabulary is the display layer's.
class VELCORE_API C_TextFontData
{
public:
    C_TextFontData();
    explicit C_TextFontData(const std::string& name);
    C_TextFontData(const C_TextFontData& other);
    C_TextFontData& operator=(const C_TextFontData& other);
    virtual ~C_TextFontData();

    const std::string& GetFontName() const;
    void SetFontName(const std::string& name);

private:
    std::string m_sFontName;
};
