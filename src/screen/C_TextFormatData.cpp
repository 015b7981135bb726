// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TextFormatData.h>

#include <memory>
#include <utility>

namespace
{
// Collects the formatting of a text: four style flags held by value and five optional attributes
// held through owning pointers. A null pointer means that the attribute was never set, and the
// getters pass that null on to the caller. Setters create an attribute on first use and change it
// in place afterwards. Copies clone the attributes that exist, and assignment swaps with such a
// copy.
template <class T>
T* CopyOf(const T* attribute)
{
    return attribute ? new T(*attribute) : nullptr;
}
} // namespace

C_TextFormatData::C_TextFormatData(bool bold, bool italic, bool underlined, bool strikethrough)
    : m_pFont(nullptr),
      m_pSize(nullptr),
      m_pColor(nullptr),
      m_pJustification(nullptr),
      m_pCase(nullptr),
      m_bBold(bold),
      m_bItalic(italic),
      m_bUnderlined(underlined),
      m_bStrikethrough(strikethrough)
{
}

// Delegating first sets the five pointers to null, so the destructor, which runs if the body
// throws after that, finds nothing stale to delete.
C_TextFormatData::C_TextFormatData(const C_TextFormatData& other) : C_TextFormatData(other.m_bBold, other.m_bItalic, other.m_bUnderlined, other.m_bStrikethrough)
{
    // Each copy is held until all are made, so a failed allocation leaks
    // nothing.
    std::unique_ptr<C_TextFontData> font(CopyOf(other.m_pFont));
    std::unique_ptr<C_TextSizeData> size(CopyOf(other.m_pSize));
    std::unique_ptr<C_TextColorData> color(CopyOf(other.m_pColor));
    std::unique_ptr<C_TextJustificationData> justification(CopyOf(other.m_pJustification));
    std::unique_ptr<C_TextCaseData> textCase(CopyOf(other.m_pCase));
    // release() cannot throw, so from here the clones pass to this object all together.
    m_pFont = font.release();
    m_pSize = size.release();
    m_pColor = color.release();
    m_pJustification = justification.release();
    m_pCase = textCase.release();
}

C_TextFormatData& C_TextFormatData::operator=(C_TextFormatData& other)
{
    if (this != &other)
    {
        // Making the copy is the only step that can throw, and it comes before this object
        // changes. After the swap, copy holds the old attributes and deletes them at the end of
        // the block.
        C_TextFormatData copy(other);
        Swap(copy);
    }
    return *this;
}

// Deleting a null pointer does nothing, so unset attributes need no test.
C_TextFormatData::~C_TextFormatData()
{
    delete m_pFont;
    delete m_pColor;
    delete m_pSize;
    delete m_pJustification;
    delete m_pCase;
}

// Assignment relies on this: a member missing here would keep its old value when a format is
// assigned.
void C_TextFormatData::Swap(C_TextFormatData& other)
{
    std::swap(m_pFont, other.m_pFont);
    std::swap(m_pSize, other.m_pSize);
    std::swap(m_pColor, other.m_pColor);
    std::swap(m_pJustification, other.m_pJustification);
    std::swap(m_pCase, other.m_pCase);
    std::swap(m_bBold, other.m_bBold);
    std::swap(m_bItalic, other.m_bItalic);
    std::swap(m_bUnderlined, other.m_bUnderlined);
    std::swap(m_bStrikethrough, other.m_bStrikethrough);
}

// The pointer remains owned by the format and becomes invalid when the format is destroyed or
// assigned to.
const C_TextFontData* C_TextFormatData::GetTextFontData() const
{
    return m_pFont;
}

const C_TextSizeData* C_TextFormatData::GetTextSizeData() const
{
    return m_pSize;
}

const C_TextColorData* C_TextFormatData::GetTextColorData() const
{
    return m_pColor;
}

const C_TextJustificationData* C_TextFormatData::GetTextJustificationData() const
{
    return m_pJustification;
}

const C_TextCaseData* C_TextFormatData::GetTextCaseData() const
{
    return m_pCase;
}

// Once created, an attribute stays: even an empty name leaves a font object behind, and the getter
// no longer returns null.
void C_TextFormatData::SetTextFont(const std::string& name)
{
    if (!m_pFont)
        m_pFont = new C_TextFontData();
    m_pFont->SetFontName(name);
}

void C_TextFormatData::SetTextSize(const std::string& size)
{
    if (!m_pSize)
        m_pSize = new C_TextSizeData();
    m_pSize->SetSize(size);
}

void C_TextFormatData::SetTextColor(unsigned char red, unsigned char green, unsigned char blue)
{
    // Setting (0, 0, 0) therefore differs from setting no colour, although a new colour object is
    // black as well.
    if (!m_pColor)
        m_pColor = new C_TextColorData();
    m_pColor->SetRedValue(red);
    m_pColor->SetGreenValue(green);
    m_pColor->SetBlueValue(blue);
}

void C_TextFormatData::SetTextJustification(const std::string& justification)
{
    if (!m_pJustification)
        m_pJustification = new C_TextJustificationData();
    m_pJustification->SetJustification(justification);
}

void C_TextFormatData::setTextCase(const std::string& textCase)
{
    if (!m_pCase)
        m_pCase = new C_TextCaseData();
    m_pCase->SetTextCase(textCase);
}

bool C_TextFormatData::IsBold() const
{
    return m_bBold;
}

bool C_TextFormatData::IsItalic() const
{
    return m_bItalic;
}

bool C_TextFormatData::IsUnderlined() const
{
    return m_bUnderlined;
}

bool C_TextFormatData::IsStrikethrough() const
{
    return m_bStrikethrough;
}

void C_TextFormatData::SetBold(bool value)
{
    m_bBold = value;
}

void C_TextFormatData::SetItalic(bool value)
{
    m_bItalic = value;
}

void C_TextFormatData::SetUnderlined(bool value)
{
    m_bUnderlined = value;
}

void C_TextFormatData::SetStrikethrough(bool value)
{
    m_bStrikethrough = value;
}
