#include "XmlDocument.h"

#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstdio>

namespace velcore_tool {

namespace {

// Keeps the first error that libxml2 reports while it lives, in place of
// the handler that was set.
class ErrorCatcher
{
public:
    ErrorCatcher()
        : m_pPreviousContext(xmlStructuredErrorContext), m_fPrevious(xmlStructuredError),
          m_pPreviousGenericContext(xmlGenericErrorContext), m_fPreviousGeneric(xmlGenericError)
    {
        xmlSetStructuredErrorFunc(this, &ErrorCatcher::Catch);
        xmlSetGenericErrorFunc(nullptr, &ErrorCatcher::Ignore);
    }
    ~ErrorCatcher()
    {
        xmlSetStructuredErrorFunc(m_pPreviousContext, m_fPrevious);
        xmlSetGenericErrorFunc(m_pPreviousGenericContext, m_fPreviousGeneric);
    }
    ErrorCatcher(const ErrorCatcher&) = delete;
    ErrorCatcher& operator=(const ErrorCatcher&) = delete;

    // "line N: message", or fallback when libxml2 said nothing.
    std::string Reason(const std::string& fallback) const { return m_sReason.empty() ? fallback : m_sReason; }

private:
    static void Catch(void* context, xmlErrorPtr error)
    {
        auto* self = static_cast<ErrorCatcher*>(context);
        if (!self->m_sReason.empty() || !error || !error->message)
            return;
        std::string message = error->message;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        if (error->domain != XML_FROM_XPATH && error->line > 0)
            message = "line " + std::to_string(error->line) + ": " + message;
        self->m_sReason = message;
    }
    static void Ignore(void*, const char*, ...) {}

    void* m_pPreviousContext;
    xmlStructuredErrorFunc m_fPrevious;
    void* m_pPreviousGenericContext;
    xmlGenericErrorFunc m_fPreviousGeneric;
    std::string m_sReason;
};

std::string Take(xmlChar* text)
{
    std::string value = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return value;
}

std::string NodeAsXml(xmlDocPtr document, xmlNodePtr node)
{
    if (node->type == XML_ATTRIBUTE_NODE)
        return std::string(reinterpret_cast<const char*>(node->name)) + "=\"" +
               Take(xmlNodeGetContent(node)) + "\"";
    if (node->type == XML_NAMESPACE_DECL)
    {
        const auto* ns = reinterpret_cast<xmlNsPtr>(node);
        return std::string("xmlns") + (ns->prefix ? std::string(":") + reinterpret_cast<const char*>(ns->prefix) : "") +
               "=\"" + (ns->href ? reinterpret_cast<const char*>(ns->href) : "") + "\"";
    }
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    xmlNodeDump(buffer.get(), document, node, 0, 0);
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

} // namespace

std::unique_ptr<XmlDocument> XmlDocument::Parse(const std::string& path, std::string& error)
{
    ErrorCatcher catcher;
    xmlKeepBlanksDefault(0);
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (document && !xmlDocGetRootElement(document))
    {
        xmlFreeDoc(document);
        document = nullptr;
    }
    if (!document)
    {
        error = catcher.Reason("no root element");
        return nullptr;
    }
    return std::unique_ptr<XmlDocument>(new XmlDocument(document));
}

XmlDocument::~XmlDocument()
{
    xmlFreeDoc(m_pDocument);
}

bool XmlDocument::Evaluate(const std::string& expression, S_Value& value, std::string& error) const
{
    ErrorCatcher catcher;
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(m_pDocument),
                                                                           &xmlXPathFreeContext);
    std::unique_ptr<xmlXPathCompExpr, decltype(&xmlXPathFreeCompExpr)> compiled(
        xmlXPathCtxtCompile(context.get(), reinterpret_cast<const xmlChar*>(expression.c_str())),
        &xmlXPathFreeCompExpr);
    if (!compiled)
    {
        error = "is not a valid XPath expression: " + catcher.Reason("syntax error");
        return false;
    }
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathCompiledEval(compiled.get(), context.get()), &xmlXPathFreeObject);
    if (!result)
    {
        error = "cannot be evaluated: " + catcher.Reason("no value");
        return false;
    }
    value = S_Value();
    switch (result->type)
    {
    case XPATH_NODESET:
        value.m_eType = S_Value::NODES;
        for (int i = 0; result->nodesetval && i < result->nodesetval->nodeNr; ++i)
        {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (!node)
                continue;
            value.m_vNodes.push_back(NodeAsXml(m_pDocument, node));
            value.m_vTexts.push_back(Take(xmlXPathCastNodeToString(node)));
            if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE ||
                node->type == XML_NAMESPACE_DECL)
                value.m_bHasNodeWithoutContent = true;
        }
        return true;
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
    value.m_sText = Take(xmlXPathCastToString(result.get()));
    return true;
}

std::string XmlDocument::WhyNotXmlText(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const xmlChar*>(text.c_str());
    if (text.find('\0') != std::string::npos || !xmlCheckUTF8(bytes))
        return "it is not UTF-8 text";
    for (std::size_t at = 0; at < text.size();)
    {
        // One character is at most 4 bytes: the room left, bounded so that
        // it fits the int libxml2 takes, whatever the text's size.
        int length = static_cast<int>(std::min<std::size_t>(text.size() - at, 4));
        const int c = xmlGetUTF8Char(bytes + at, &length);
        if (c < 0 || length <= 0)
            return "it is not UTF-8 text";
        if (!xmlIsCharQ(c))
        {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return std::string("it holds the character ") + code + ", which XML does not allow";
        }
        at += static_cast<std::size_t>(length);
    }
    return std::string();
}

} // namespace velcore_tool
