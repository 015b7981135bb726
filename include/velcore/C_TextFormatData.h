// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_TextCaseData.h>
#include <velcore/C_TextColorData.h>
#include <velcore/C_TextFontData.h>
#include <velcore/C_TextJustificationData.h>
#include <velcore/C_TextSizeData.h>

#include <string>

/// How a label's text is shown: four style flags and five optional
/// attributes. An attribute that was never set is absent (its getter gives
/// null) and the display layer uses its own default. The format owns its
/// attributes; the getters' pointers stay valid until the attribute is
/// replaced by assignment or the format is destroyed.
///
/// No operation removes an attribute once it is set; only assignment from a
/// format without it does.
/// \ingroup screen
class VELCORE_API C_TextFormatData
{
public:
    /// A format with the four style flags given and no attribute.
    C_TextFormatData(bool bold = false, bool italic = false, bool underlined = false, bool strikethrough = false);
    /// Deep copy: every attribute present in other is copied.
    C_TextFormatData(const C_TextFormatData& other);
    /// Copy-and-swap; assigning a format to itself does nothing.
    C_TextFormatData& operator=(C_TextFormatData& other);
    /// Deletes the attributes that are present.
    ~C_TextFormatData();

    /// Exchanges the attributes and flags with other; nothing is allocated.
    void Swap(C_TextFormatData& other);

    /// The font attribute; null while absent.
    const C_TextFontData* GetTextFontData() const;
    /// The size attribute; null while absent.
    const C_TextSizeData* GetTextSizeData() const;
    /// The colour attribute; null while absent.
    const C_TextColorData* GetTextColorData() const;
    /// The justification attribute; null while absent.
    const C_TextJustificationData* GetTextJustificationData() const;
    /// The letter case attribute; null while absent.
    const C_TextCaseData* GetTextCaseData() const;

    /// Sets the font name, creating the font attribute when absent. These
    /// setters never replace an existing attribute object: they change it.
    void SetTextFont(const std::string& name);
    /// Sets the size, creating the size attribute when absent.
    void SetTextSize(const std::string& size);
    /// Sets the three colour bytes, creating the colour attribute when
    /// absent; a second call changes the same object.
    void SetTextColor(unsigned char red, unsigned char green, unsigned char blue);
    /// Sets the justification, creating its attribute when absent.
    void SetTextJustification(const std::string& justification);
    /// Sets the letter case, creating its attribute when absent.
    void setTextCase(const std::string& textCase);

    /// Whether the text is shown in bold.
    bool IsBold() const;
    /// Whether the text is shown in italics.
    bool IsItalic() const;
    /// Whether the text is shown underlined.
    bool IsUnderlined() const;
    /// Whether the text is shown struck through.
    bool IsStrikethrough() const;
    /// Turns bold on or off.
    void SetBold(bool value);
    /// Turns italics on or off.
    void SetItalic(bool value);
    /// Turns underlining on or off.
    void SetUnderlined(bool value);
    /// Turns striking through on or off.
    void SetStrikethrough(bool value);

private:
    C_TextFontData* m_pFont;
    C_TextSizeData* m_pSize;
    C_TextColorData* m_pColor;
    C_TextJustificationData* m_pJustification;
    C_TextCaseData* m_pCase;
    bool m_bBold;
    bool m_bItalic;
    bool m_bUnderlined;
    bool m_bStrikethrough;
};
