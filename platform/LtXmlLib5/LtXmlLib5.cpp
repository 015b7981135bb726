// SPDX-License-Identifier: BSL-1.0
#include <LtXmlLib5/LtXmlLib5.h>

#include <win32/codepage.h>

#include <cstdio>

namespace LtXmlLib5 {

namespace {

// Turns a tree of CXmlNode elements into UTF-8 XML text. ToXmlStream gets the tree from the
// derived object through ToNode, writes the optional declaration and banner comment, then hands
// the tree to the recursive Write, which passes names through AppendName and values through
// AppendEscaped. Nothing is repaired on the way: a forbidden character throws CLtException and the
// partly built text is lost. The banner flag is shared by all serialisations and is atomic, so
// NoBanner may run while another thread writes.
std::atomic<bool> g_bBanner{true};

// The ranges leave out the surrogates D800 to DFFF, FFFE, FFFF and the control characters other
// than tab, LF and CR.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The value is not checked here, so callers limit it first: AppendEscaped with IsXmlChar, the
// CLtException constructor with its bound of 10FFFF.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        // The lead byte takes the top four bits and each following byte six more: U+20AC becomes
        // E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::wstring Hex(char32_t c)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Escapes text as character data (attribute values also escape quotes and
// white space that attribute normalisation would change).
void AppendEscaped(std::string& out, const std::wstring& text, bool attribute, const std::wstring& where)
{
    for (char32_t c : velwin32::CodePoints(text))
    {
        if (!IsXmlChar(c))
            throw CLtException(L"Invalid XML character " + Hex(c) + L" in " + where);
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A parser turns a raw CR into LF when it normalises line ends, so CR is written as a
        // reference in text as well as in attributes.
        case '\r': out += "&#xD;"; break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\'':
            out += attribute ? "&apos;" : "'";
            break;
        case '\n':
            out += attribute ? "&#xA;" : "\n";
            break;
        case '\t':
            out += attribute ? "&#x9;" : "\t";
            break;
        default: AppendUtf8(out, c);
        }
    }
}

void AppendName(std::string& out, const std::wstring& name)
{
    for (char32_t c : velwin32::CodePoints(name))
    {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ':';
        if (!ok || name.empty())
            throw CLtException(L"Invalid XML name " + name);
        // One byte is enough, because the test above lets only ASCII through.
        out += static_cast<char>(c);
    }
}

void Write(std::string& out, const CXmlNode& node, bool format, const std::string& eol, int depth)
{
    // Two spaces a level, so an element at depth 2 starts after four.
    const std::string indent = format ? std::string(static_cast<std::size_t>(depth) * 2, ' ') : std::string();
    out += indent;
    out += '<';
    AppendName(out, node.m_sName);
    for (const auto& attribute : node.m_vAttributes)
    {
        out += ' ';
        AppendName(out, attribute.first);
        out += "=\"";
        AppendEscaped(out, attribute.second, true, node.m_sName + L"/@" + attribute.first);
        out += '"';
    }
    if (node.m_sText.empty() && node.m_vChildren.empty())
    {
        out += "/>";
        return;
    }
    out += '>';
    AppendEscaped(out, node.m_sText, false, node.m_sName);
    // Line breaks are added only around children. An element with text alone stays on one line, so
    // formatting adds no white space to its value.
    if (!node.m_vChildren.empty())
    {
        for (const auto& child : node.m_vChildren)
        {
            if (format)
                out += eol;
            Write(out, child, format, eol, depth + 1);
        }
        if (format)
            out += eol + indent;
    }
    out += "</";
    AppendName(out, node.m_sName);
    out += '>';
}

} // namespace

void NoBanner()
{
    g_bBanner = false;
}

bool IsBannerEnabled()
{
    return g_bBanner;
}

CLtException::CLtException(const std::wstring& message) : m_sMessage(message)
{
    // Uses AppendUtf8 and not AppendEscaped, which could itself throw CLtException for the very
    // character being reported.
    for (char32_t c : velwin32::CodePoints(message))
        AppendUtf8(m_sNarrow, c <= 0x10FFFF ? c : U'?');
}

CXmlSerializationContext CXmlSerializationContext::m_defaultContext;

CXmlNode& CXmlNode::AddChild(const std::wstring& name, const std::wstring& text)
{
    m_vChildren.push_back(CXmlNode{name, {}, text, {}});
    // The reference points into the vector, so a later AddChild on the same node may invalidate
    // it.
    return m_vChildren.back();
}

CBinaryData CXmlObjectBase::ToXmlStream(bool bIncludeDocHeader, bool bFormat, XmlEncoding encoding, EOLType eol,
                                        const CXmlSerializationContext&, CompressionType) const
{
    // Checked before ToNode runs, so an unsupported encoding costs no tree building.
    if (encoding != XmlEncoding_UTF8)
        throw CLtException(L"Unsupported XML encoding");
    const std::string lineEnd = eol == EOLType_CRLF ? "\r\n" : "\n";
    std::string out;
    if (bIncludeDocHeader)
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + lineEnd;
    if (g_bBanner)
        out += "<!-- XML trace runtime -->" + lineEnd;
    Write(out, ToNode(), bFormat, lineEnd, 0);
    return CBinaryData(std::move(out));
}

} // namespace LtXmlLib5
