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
class VELCORE_API C_TextFormatData
{
public:
    C_TextFormatData(bool bold = false, bool italic = false, bool underlined = false, bool strikethrough = false);
    /// Deep copy: every attribute present in other is copied.
    C_TextFormatData(const C_TextFormatData& other);
    /// Copy-and-swap; assigning a format to itself does nothing.
    C_TextFormatData& operator=(C_TextFormatData& other);
    ~C_TextFormatData();

    /// Exchanges the attributes and flags with other; nothing is allocated.
    void Swap(C_TextFormatData& other);

    const C_TextFontData* GetTextFontData() const;
    const C_TextSizeData* GetTextSizeData() const;
    const C_TextColorData* GetTextColorData() const;
    const C_TextJustificationData* GetTextJustificationData() const;
    const C_TextCaseData* GetTextCaseData() const;

    /// Each setter creates its attribute when absent, then sets its value; an
    /// existing attribute object is kept and changed.
    void SetTextFont(const std::string& name);
    void SetTextSize(const std::string& size);
    void SetTextColor(unsigned char red, unsigned char green, unsigned char blue);
    void SetTextJustification(const std::string& justification);
    void setTextCase(const std::string& textCase);

    bool IsBold() const;
    bool IsItalic() const;
    bool IsUnderlined() const;
    bool IsStrikethrough() const;
    void SetBold(bool value);
    void SetItalic(bool value);
    void SetUnderlined(bool value);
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
