// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The font name attribute of a text format, stored exactly as given; its
/// vocabulary is the display layer's.
/// \ingroup screen
class VELCORE_API C_TextFontData
{
public:
    /// An empty text as the font name.
    C_TextFontData();
    /// Holds the font name given, unchanged.
    explicit C_TextFontData(const std::string& name);
    /// Copies the font name.
    C_TextFontData(const C_TextFontData& other);
    /// Copies the font name.
    C_TextFontData& operator=(const C_TextFontData& other);
    virtual ~C_TextFontData();

    /// The font name, as it was given.
    const std::string& GetFontName() const;
    /// Replaces the font name.
    void SetFontName(const std::string& name);

private:
    std::string m_sFontName;
};
