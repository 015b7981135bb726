// SPDX-License-Identifier: BSL-1.0
#include "config/XmlNodeContent.h"

#include "config/XmlCharacters.h"

#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/tree.h>

#include <cerrno>
#include <memory>

namespace velcore {

namespace {

// Whether the node's content is written out unescaped (a comment, a
// processing instruction, a CDATA section), and as which kind.
bool IsRawContentNode(const xmlNode& node, RawContentKind& kind)
{
    switch (node.type)
    {
    case XML_COMMENT_NODE:
        kind = RawContentKind::Comment;
        return true;
    case XML_PI_NODE:
        kind = RawContentKind::ProcessingInstruction;
        return true;
    case XML_CDATA_SECTION_NODE:
        kind = RawContentKind::CData;
        return true;
    default:
        return false;
    }
}

bool IsAscii(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

struct HandlerCloser
{
    void operator()(xmlCharEncodingHandler* handler) const { xmlCharEncCloseFunc(handler); }
};

// Whether handler converts all of utf8 without a character it cannot
// encode.
bool Converts(xmlCharEncodingHandler& handler, const std::string& utf8)
{
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t left = utf8.size();
    unsigned char out[4096];
    while (left > 0)
    {
        if (handler.output)
        {
            int outLength = static_cast<int>(sizeof out);
            int inLength = static_cast<int>(left > 1024 ? 1024 : left);
            if (handler.output(out, &outLength, in, &inLength) < 0 || inLength <= 0)
                return false;
            in += inLength;
            left -= static_cast<std::size_t>(inLength);
            continue;
        }
#ifdef LIBXML_ICONV_ENABLED
        if (handler.iconv_out)
        {
            char* from = const_cast<char*>(reinterpret_cast<const char*>(in));
            char* to = reinterpret_cast<char*>(out);
            std::size_t fromLeft = left;
            std::size_t toLeft = sizeof out;
            const std::size_t converted = iconv(handler.iconv_out, &from, &fromLeft, &to, &toLeft);
            // A positive count is of characters converted to something else.
            if ((converted == static_cast<std::size_t>(-1) && errno != E2BIG) ||
                (converted != static_cast<std::size_t>(-1) && converted > 0) || fromLeft == left)
                return false;
            in = reinterpret_cast<const unsigned char*>(from);
            left = fromLeft;
            continue;
        }
#endif
        return false;
    }
    return true;
}

// Whether the document's encoding can write every character of utf8 as it
// is. UTF-8 and UTF-16 hold every one, and every encoding libxml2 writes
// holds ASCII.
bool EncodingHolds(const xmlDoc* document, const std::string& utf8)
{
    if (!document || !document->encoding || IsAscii(utf8))
        return true;
    const char* name = reinterpret_cast<const char*>(document->encoding);
    const xmlCharEncoding known = xmlParseCharEncoding(name);
    if (known == XML_CHAR_ENCODING_UTF8 || known == XML_CHAR_ENCODING_UTF16LE || known == XML_CHAR_ENCODING_UTF16BE)
        return true;
    std::unique_ptr<xmlCharEncodingHandler, HandlerCloser> handler(xmlFindCharEncodingHandler(name));
    return handler && Converts(*handler, utf8);
}

// Replaces the node's content with text taken literally. Elements and
// attributes read their new content as markup, so it is escaped first.
bool SetNodeText(xmlNode& node, const std::string& text)
{
    const xmlChar* raw = reinterpret_cast<const xmlChar*>(text.c_str());
    if (node.type == XML_ELEMENT_NODE || node.type == XML_ATTRIBUTE_NODE)
    {
        xmlChar* escaped = xmlEncodeSpecialChars(node.doc, raw);
        if (!escaped)
            return false;
        xmlNodeSetContent(&node, escaped);
        xmlFree(escaped);
    }
    else
        xmlNodeSetContent(&node, raw);
    return true;
}

} // namespace

bool HasSettableContent(const xmlNode& node)
{
    switch (node.type)
    {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    default:
        return false;
    }
}

ContentChange SetXmlNodeContent(xmlNode& node, const std::string& text)
{
    if (!HasSettableContent(node))
        return ContentChange::NoContent;
    // Content written unescaped is kept as a parser reads it back from the
    // file, so the document in memory and the one written agree.
    std::string content = text;
    RawContentKind kind;
    if (IsRawContentNode(node, kind))
    {
        content = RawContentAsRead(kind, text);
        if (!FitsRawContent(kind, content))
            return ContentChange::BreaksNode;
        if (!EncodingHolds(node.doc, content))
            return ContentChange::EncodingCannotHold;
    }
    return SetNodeText(node, content) ? ContentChange::Done : ContentChange::Failed;
}

} // namespace velcore
