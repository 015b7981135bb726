// SPDX-License-Identifier: BSL-1.0
#include "XmlDocument.h"

#include "StandardStreams.h"
#include "ToolCommand.h"

#include "config/XmlErrorCollector.h"
#include "config/XmlFileParser.h"
#include "config/XmlNodeContent.h"

#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace velcore_tool {

namespace {

// Owns text: the bytes are copied, then freed with libxml2's own deallocator, so the caller must
// not use or free the pointer afterwards. Null gives an empty string.
std::string Take(xmlChar* text)
{
    std::string value = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return value;
}

// Attributes and namespaces are put together by hand; other node types go through libxml2's
// serializer. An attribute id holding 7 gives id="7".
std::string NodeAsXml(xmlDocPtr document, xmlNodePtr node)
{
    if (node->type == XML_ATTRIBUTE_NODE)
        return std::string(reinterpret_cast<const char*>(node->name)) + "=\"" +
               Take(xmlNodeGetContent(node)) + "\"";
    // XPath returns a namespace as an xmlNs cast to a node pointer. Only the type field can be
    // read through xmlNode, so this test must come before any use of it as a real node. A prefix p
    // gives xmlns:p="..."; a null prefix, the default namespace, gives xmlns="...".
    if (node->type == XML_NAMESPACE_DECL)
    {
        const auto* ns = reinterpret_cast<xmlNsPtr>(node);
        return std::string("xmlns") + (ns->prefix ? std::string(":") + reinterpret_cast<const char*>(ns->prefix) : "") +
               "=\"" + (ns->href ? reinterpret_cast<const char*>(ns->href) : "") + "\"";
    }
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    if (!buffer)
        return std::string();
    // Level 0 and format 0 add no indentation, so the node shows only the blank text the tree
    // holds.
    xmlNodeDump(buffer.get(), document, node, 0, 0);
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

// Whether the file begins with an XML declaration, after a byte order
// mark: in an encoding that writes ASCII as it is, or in UTF-16.
bool HasXmlDeclaration(const std::string& path)
{
    std::ifstream in(FilePath(path), std::ios::binary);
    char head[16] = {0};
    // A file shorter than 16 bytes makes the read fail, but gcount still tells how many bytes
    // arrived. The longest case needs 12: a 2-byte mark and 10 bytes of UTF-16.
    in.read(head, sizeof head);
    std::string bytes(head, static_cast<std::size_t>(in.gcount()));
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    else if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)
        bytes.erase(0, 2);
    static const std::string ascii("<?xml", 5);
    // The lengths are explicit because these literals contain zero bytes, where a plain C string
    // would end. Five characters at 2 bytes each make 10.
    static const std::string littleEndian("<\0?\0x\0m\0l\0", 10);
    static const std::string bigEndian("\0<\0?\0x\0m\0l", 10);
    return bytes.compare(0, ascii.size(), ascii) == 0 || bytes.compare(0, littleEndian.size(), littleEndian) == 0 ||
           bytes.compare(0, bigEndian.size(), bigEndian) == 0;
}

// An XPath context over a document whose messages go to errors, and the
// compiled expression.
struct Evaluation
{
    // Each step runs only if the one before it succeeded, leaving later members null; WhyNoValue
    // tells the failures apart by which are null. The collector must listen before compiling, or
    // syntax errors would miss it.
    Evaluation(xmlDocPtr document, const std::string& expression, velcore::XmlErrorCollector& errors)
        : m_pContext(xmlXPathNewContext(document), &xmlXPathFreeContext), m_pCompiled(nullptr, &xmlXPathFreeCompExpr),
          m_pResult(nullptr, &xmlXPathFreeObject)
    {
        errors.Clear();
        if (!m_pContext)
            return;
        errors.ListenTo(*m_pContext);
        m_pCompiled.reset(xmlXPathCtxtCompile(m_pContext.get(), reinterpret_cast<const xmlChar*>(expression.c_str())));
        if (m_pCompiled)
            m_pResult.reset(xmlXPathCompiledEval(m_pCompiled.get(), m_pContext.get()));
    }

    // Members are destroyed in reverse order: the result first, then the compiled expression, and
    // the context last. The result's node set, including its copies of namespace nodes, is valid
    // only while this object lives.
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> m_pContext;
    std::unique_ptr<xmlXPathCompExpr, decltype(&xmlXPathFreeCompExpr)> m_pCompiled;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> m_pResult;
};

// Why an evaluation gave no value, or an empty text when it gave one.
std::string WhyNoValue(const Evaluation& evaluation, const velcore::XmlErrorCollector& errors)
{
    // A context without a compiled expression means bad syntax, unless memory ran out; that case
    // falls through to the next test, as does a missing context.
    if (evaluation.m_pContext && !evaluation.m_pCompiled && !errors.OutOfMemory())
        return "is not a valid XPath expression: " + errors.Reason("syntax error");
    // A reported error counts as failure even when a result object exists.
    if (!evaluation.m_pResult || errors.Failed())
        return "cannot be evaluated: " + errors.Reason("no value");
    return std::string();
}

// What a comment, a processing instruction or a CDATA section cannot hold.
std::string WhatEndsTheNode(const xmlNode& node)
{
    switch (node.type)
    {
    case XML_COMMENT_NODE: return "a comment cannot hold \"--\" or end in \"-\"";
    case XML_PI_NODE: return "a processing instruction cannot hold \"?>\"";
    default: return "a CDATA section cannot hold \"]]>\"";
    }
}

} // namespace

std::unique_ptr<XmlDocument> XmlDocument::Parse(const std::string& path, E_Blanks blanks, std::string& error)
{
    velcore::XmlErrorCollector errors;
    // XML_PARSE_NONET keeps the parser from fetching DTDs or entities over the network.
    const int options = XML_PARSE_NONET | (blanks == DROP_BLANKS ? XML_PARSE_NOBLANKS : 0);
    xmlDocPtr document = velcore::ParseXmlFile(path, options, errors);
    if (!document)
    {
        error = errors.Reason("no root element");
        return nullptr;
    }
    // The new object takes over the tree and frees it in its destructor. The file is opened a
    // second time to look for the declaration, which Text needs later.
    return std::unique_ptr<XmlDocument>(new XmlDocument(document, HasXmlDeclaration(path)));
}

XmlDocument::~XmlDocument()
{
    xmlFreeDoc(m_pDocument);
}

bool XmlDocument::Evaluate(const std::string& expression, S_Value& value, std::string& error) const
{
    velcore::XmlErrorCollector errors;
    // Must stay in scope while result is read below, since it owns that object.
    const Evaluation evaluation(m_pDocument, expression, errors);
    error = WhyNoValue(evaluation, errors);
    if (!error.empty())
        return false;
    const xmlXPathObject& result = *evaluation.m_pResult;
    // Clears what an earlier call left. When the expression fails above, the caller's value is
    // untouched; when memory runs out below, it may be partly filled.
    value = S_Value();
    switch (result.type)
    {
    case XPATH_NODESET:
        value.m_eType = S_Value::NODES;
        // An expression that matches nothing may have a null node set; it still succeeds, as NODES
        // with empty lists.
        for (int i = 0; result.nodesetval && i < result.nodesetval->nodeNr; ++i)
        {
            xmlNodePtr node = result.nodesetval->nodeTab[i];
            // Skipped for both lists at once, so that m_vNodes[i] and m_vTexts[i] describe the
            // same node.
            if (!node)
                continue;
            value.m_vNodes.push_back(NodeAsXml(m_pDocument, node));
            value.m_vTexts.push_back(Take(xmlXPathCastNodeToString(node)));
            if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE ||
                node->type == XML_NAMESPACE_DECL)
                value.m_bHasNodeWithoutContent = true;
        }
        break;
    case XPATH_NUMBER:
        value.m_eType = S_Value::NUMBER;
        break;
    case XPATH_STRING:
        value.m_eType = S_Value::TEXT;
        break;
    case XPATH_BOOLEAN:
        value.m_eType = S_Value::BOOLEAN;
        break;
    default:
        value.m_eType = S_Value::OTHER;
        break;
    }
    // With three a elements, count(//a) gives "3"; a true comparison gives "true".
    if (value.m_eType != S_Value::NODES)
        value.m_sText = Take(xmlXPathCastToString(evaluation.m_pResult.get()));
    // A text or node that libxml2 could not get the memory for comes out
    // empty or cut short.
    if (errors.OutOfMemory())
    {
        error = "cannot be evaluated: " + errors.Reason("out of memory");
        return false;
    }
    return true;
}

bool XmlDocument::SetContent(const std::string& expression, const std::string& value, std::string& error)
{
    velcore::XmlErrorCollector errors;
    const Evaluation evaluation(m_pDocument, expression, errors);
    error = WhyNoValue(evaluation, errors);
    if (!error.empty())
    {
        // WhyNoValue's reason starts with a verb, so the quoted expression in front completes the
        // sentence.
        error = "'" + expression + "' " + error;
        return false;
    }
    const xmlXPathObject& result = *evaluation.m_pResult;
    // No match and several matches are both refused before anything is changed.
    if (result.type != XPATH_NODESET || !result.nodesetval || result.nodesetval->nodeNr != 1 ||
        !result.nodesetval->nodeTab[0])
    {
        error = "'" + expression + "' does not select exactly one node";
        return false;
    }
    // The set points at nodes of the document's own tree, so a change made here is what Text later
    // writes.
    xmlNode& node = *result.nodesetval->nodeTab[0];
    switch (velcore::SetXmlNodeContent(node, value))
    {
    case velcore::ContentChange::Done:
        return true;
    case velcore::ContentChange::NoContent:
        error = "'" + expression + "' selects a node whose content cannot be set";
        return false;
    case velcore::ContentChange::BreaksNode:
        error = "VALUE cannot be written in the node '" + expression + "' selects: " + WhatEndsTheNode(node);
        return false;
    case velcore::ContentChange::EncodingCannotHold:
        error = "VALUE cannot be written in the node '" + expression + "' selects: the file's encoding " +
                reinterpret_cast<const char*>(m_pDocument->encoding) +
                " cannot hold all of its characters in that node";
        return false;
    // Leaves the switch for the general message below; the other cases return.
    case velcore::ContentChange::Failed:
        break;
    }
    error = "the node '" + expression + "' selects cannot be changed: " + errors.Reason("out of memory");
    return false;
}

std::string XmlDocument::Text() const
{
    velcore::XmlErrorCollector errors;
    errors.Clear();
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    const char* encoding = m_pDocument->encoding ? reinterpret_cast<const char*>(m_pDocument->encoding) : nullptr;
    xmlSaveCtxtPtr save = buffer ? xmlSaveToBuffer(buffer.get(), encoding, m_bHasDeclaration ? 0 : XML_SAVE_NO_DECL)
                                 : nullptr;
    if (!save)
        throw ToolError("cannot write the document: no writer for its encoding");
    const long written = xmlSaveDoc(save, m_pDocument);
    // Closing flushes pending output into the buffer and frees the save context, so it must
    // precede reading the buffer and runs even when xmlSaveDoc failed. Its result is checked too,
    // as a flush can fail.
    const int closed = xmlSaveClose(save);
    if (written < 0 || closed < 0 || errors.OutOfMemory())
        throw ToolError("cannot write the document: " + errors.Reason("libxml2 failed"));
    // Copied by length because a document in UTF-16 contains zero bytes.
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

std::string XmlDocument::WhyNotXmlText(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const xmlChar*>(text.c_str());
    // The search for a zero byte comes first because xmlCheckUTF8 stops at one and would leave the
    // rest of the text unchecked.
    if (text.find('\0') != std::string::npos || !xmlCheckUTF8(bytes))
        return "it is not UTF-8 text";
    for (std::size_t at = 0; at < text.size();)
    {
        // One character is at most 4 bytes: the room left, bounded so that
        // it fits the int libxml2 takes, whatever the text's size.
        int length = static_cast<int>(std::min<std::size_t>(text.size() - at, 4));
        // length goes in as the bytes available and comes out as the bytes used: a two-byte
        // character with four bytes left turns 4 into 2.
        const int c = xmlGetUTF8Char(bytes + at, &length);
        if (c < 0 || length <= 0)
            return "it is not UTF-8 text";
        // A tab passes, while the control character 1 is reported as U+0001.
        if (!xmlIsCharQ(c))
        {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return std::string("it holds the character ") + code + ", which XML does not allow";
        }
        // The check above guarantees a length of at least 1, so the loop always advances.
        at += static_cast<std::size_t>(length);
    }
    return std::string();
}

} // namespace velcore_tool
