// SPDX-License-Identifier: BSL-1.0
#include "config/XmlCharacters.h"

namespace velcore {

namespace {

// Decides whether a string can stand in an XML document, and how content written unescaped comes
// back from a parser. IsXmlText decodes UTF-8 one sequence at a time and puts each code point
// through IsXmlCharacter, stopping at the first fault. FitsRawContent looks for the delimiter that
// would end a node, while RawContentAsRead applies the parser's line-end and leading-blank
// changes. None of them keeps state, so they can be called in any order; a caller that stores the
// converted text should test that text for fit.
bool IsXmlCharacter(unsigned long c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

bool IsXmlText(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        unsigned long c;
        if (lead < 0x80)
        {
            length = 1;
            c = lead;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            c = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            c = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            c = lead & 0x07;
        }
        else
            return false;
        // i is below size() here, so the subtraction cannot wrap, and a sequence cut off by the
        // end of the text is refused before its bytes are read.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then
            // 0x20AC.
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms of three and four bytes.
        if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000))
            return false;
        // This also stops well-formed sequences for surrogates (ED A0 80 gives 0xD800) and values
        // past the range (F4 90 80 80 gives 0x110000).
        if (!IsXmlCharacter(c))
            return false;
        i += length;
    }
    return true;
}

} // namespace velcore

namespace velcore {

bool FitsRawContent(RawContentKind kind, const std::string& text)
{
    switch (kind)
    {
    case RawContentKind::Comment:
        // The closing "-->" follows the text directly, so a final "-" would form "--" with it. The
        // empty test must come first, as back() needs a character.
        return text.find("--") == std::string::npos && (text.empty() || text.back() != '-');
    case RawContentKind::ProcessingInstruction:
        return text.find("?>") == std::string::npos;
    case RawContentKind::CData:
        return text.find("]]>") == std::string::npos;
    }
    return false;
}

std::string RawContentAsRead(RawContentKind kind, const std::string& text)
{
    std::string read;
    read.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A carriage return before a line feed is dropped and the line feed itself is copied on
        // the next turn; a lone one becomes a line feed. "a\r\r\nb" therefore gives "a\n\nb".
        if (text[i] != '\r')
            read += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            read += '\n';
    }
    // Carriage returns are already gone, so the set need not name them. For content that is all
    // blank the search gives npos, and erase then empties the string.
    if (kind == RawContentKind::ProcessingInstruction)
        read.erase(0, read.find_first_not_of(" \t\n"));
    return read;
}

} // namespace velcore
