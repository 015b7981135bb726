#include <velcore/C_FileConfig.h>

#include "config/ReplaceFileContent.h"
#include "config/XPathExpressionCache.h"
#include "config/XmlCharacters.h"

#include <DebugStream/DebugStream.h>
#include <win32/codepage.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>
#include <libxml/entities.h>
#include <libxml/xpath.h>

#include <memory>

namespace {

const char* const kSourceStream = ".\\src\\C_FileConfig";

void LogDefault(const std::string& text)
{
    DebugStream::acqFlux(nullptr) << text;
}

void LogSource(const std::string& text)
{
    DebugStream::acqFlux(kSourceStream) << text;
}

struct XPathObjectDeleter
{
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using XPathResult = std::unique_ptr<xmlXPathObject, XPathObjectDeleter>;

// The libxml2 code of the last error of this evaluation, 0 when none.
std::string LastErrorCode()
{
    const xmlError* error = xmlGetLastError();
    return std::to_string(error ? error->code : 0);
}

// The expressions a host evaluates, compiled once each.
velcore::XPathExpressionCache& Expressions()
{
    static velcore::XPathExpressionCache expressions;
    return expressions;
}

XPathResult Evaluate(xmlXPathContext* context, const std::string& xpath)
{
    xmlResetLastError();
    return XPathResult(Expressions().Evaluate(xpath, context));
}

std::string TakeXmlString(xmlChar* text)
{
    std::string value(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

// The string value of node, as xmlXPathCastNodeToString gives it. A text
// node, and an element or attribute whose one child is a text node, give
// that text without the copy libxml2 would make and free.
bool NodeText(xmlNode* node, std::string& text)
{
    const xmlNode* only = node->children && node->children == node->last ? node->children : nullptr;
    const xmlChar* direct = nullptr;
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        direct = node->content;
    else if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && only &&
             (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
        direct = only->content;
    if (direct)
    {
        text.assign(reinterpret_cast<const char*>(direct));
        return true;
    }
    xmlChar* copy = xmlXPathCastNodeToString(node);
    if (!copy)
        return false;
    text = TakeXmlString(copy);
    return true;
}

bool IsNonEmptyNodeSet(const xmlXPathObject& result)
{
    return result.type == XPATH_NODESET && !xmlXPathNodeSetIsEmpty(result.nodesetval);
}

// The string value of the first node selected; label names the operation
// in the evaluation message.
bool ReadFirstText(xmlXPathContext* context, const char* label, const std::string& xpath, std::string& text)
{
    XPathResult result = Evaluate(context, xpath);
    if (!result)
    {
        LogDefault(std::string(label) + ": XPath error: Unable to eval xpath expression: " + LastErrorCode() + "\n");
        return false;
    }
    if (!IsNonEmptyNodeSet(*result))
    {
        LogSource("GetData: XPath request: no result found for '" + xpath + "'\n");
        return false;
    }
    xmlChar* cast = xmlXPathCastToString(result.get());
    if (!cast)
    {
        LogDefault("GetData: XPath error: Bad result type\n");
        return false;
    }
    text = TakeXmlString(cast);
    return true;
}

// The value of the expression as a number; NaN when it has none.
bool ReadNumber(xmlXPathContext* context, const char* label, const std::string& xpath, double& number)
{
    XPathResult result = Evaluate(context, xpath);
    if (!result)
    {
        LogDefault(std::string(label) + ": XPath error: Unable to eval xpath expression: " + LastErrorCode() + "\n");
        return false;
    }
    number = xmlXPathCastToNumber(result.get());
    return true;
}

// Whether the node has a content that SetData may replace.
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

// Whether the node's content is written out unescaped (a comment, a
// processing instruction, a CDATA section), and as which kind.
bool IsRawContentNode(const xmlNode& node, velcore::RawContentKind& kind)
{
    switch (node.type)
    {
    case XML_COMMENT_NODE:
        kind = velcore::RawContentKind::Comment;
        return true;
    case XML_PI_NODE:
        kind = velcore::RawContentKind::ProcessingInstruction;
        return true;
    case XML_CDATA_SECTION_NODE:
        kind = velcore::RawContentKind::CData;
        return true;
    default:
        return false;
    }
}

// Whether the file at path parses into a document with a root element.
bool LoadsBack(const std::string& path)
{
    xmlDoc* document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    const bool loads = document && xmlDocGetRootElement(document);
    if (document)
        xmlFreeDoc(document);
    return loads;
}

// Replaces the node's content with text taken literally. Elements and
// attributes read their new content as markup, so it is escaped first.
bool SetNodeText(xmlNode* node, const std::string& text)
{
    const xmlChar* raw = reinterpret_cast<const xmlChar*>(text.c_str());
    if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE)
    {
        xmlChar* escaped = xmlEncodeSpecialChars(node->doc, raw);
        if (!escaped)
            return false;
        xmlNodeSetContent(node, escaped);
        xmlFree(escaped);
    }
    else
        xmlNodeSetContent(node, raw);
    return true;
}

} // namespace

C_FileConfig& C_FileConfig::GetInstance()
{
    static C_FileConfig s_instance;
    return s_instance;
}

C_FileConfig::C_FileConfig()
    : m_bXMLLibsOpen(false), m_bLoaded(false), m_pDocument(nullptr), m_pXPathContext(nullptr)
{
}

C_FileConfig::~C_FileConfig()
{
    unload();
}

bool C_FileConfig::openXMLLibs()
{
    xmlInitParser();
    xmlCheckVersion(20904);
    xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
    xmlSubstituteEntitiesDefault(1);
    m_bXMLLibsOpen = true;
    return true;
}

bool C_FileConfig::closeXMLLibs()
{
    m_bXMLLibsOpen = false;
    xmlCleanupParser();
    return m_bXMLLibsOpen;
}

bool C_FileConfig::isLoaded() const
{
    return m_bLoaded;
}

bool C_FileConfig::unload()
{
    if (m_pXPathContext)
        xmlXPathFreeContext(m_pXPathContext);
    if (m_pDocument)
        xmlFreeDoc(m_pDocument);
    m_pXPathContext = nullptr;
    m_pDocument = nullptr;
    m_bLoaded = false;
    return true;
}

bool C_FileConfig::load(const std::string& path)
{
    unload();
    // A writer killed during a Dump of this file left its temporary beside it.
    velcore::RemoveStaleTemporaries(path);
    xmlKeepBlanksDefault(0);
    xmlDoc* document = xmlParseFile(path.c_str());
    if (!document || !xmlDocGetRootElement(document))
    {
        if (document)
            xmlFreeDoc(document);
        LogDefault("C_FileConfig: XPath error: Unable to parse file !!\n");
        return false;
    }
    xmlXPathContext* context = xmlXPathNewContext(document);
    if (!context)
    {
        LogDefault("C_FileConfig: XPath error: Unable to create XPath context !!\n");
        xmlFreeDoc(document);
        return false;
    }
    // Evaluations reuse libxml2's XPath objects instead of allocating them
    // anew (libxml2's default sizes).
    xmlXPathContextSetCache(context, 1, -1, 0);
    m_pDocument = document;
    m_pXPathContext = context;
    m_bLoaded = true;
    return true;
}

bool C_FileConfig::GetData(const std::string& xpath, std::string& value)
{
    if (!isLoaded())
        return false;
    return ReadFirstText(m_pXPathContext, "GetData", xpath, value);
}

bool C_FileConfig::GetANSIData(const std::string& xpath, std::string& value)
{
    std::string text;
    if (!GetData(xpath, text))
        return false;
    value = velwin32::Utf8ToWindows1252(text);
    return true;
}

bool C_FileConfig::GetIntData(const std::string& xpath, int& value)
{
    if (!isLoaded())
        return false;
    double number = 0.0;
    if (!ReadNumber(m_pXPathContext, "GetIntData", xpath, number))
        return false;
    // Only numbers whose truncation fits an int convert without undefined
    // behaviour; NaN and the infinities fail these comparisons too.
    if (!(number > -2147483649.0 && number < 2147483648.0))
    {
        LogDefault("GetIntData: XPath error: Bad result type\n");
        value = 0;
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool C_FileConfig::GetDoubleData(const std::string& xpath, double& value)
{
    if (!isLoaded())
        return false;
    double number = 0.0;
    if (!ReadNumber(m_pXPathContext, "GetDoubleData", xpath, number))
        return false;
    if (xmlXPathIsNaN(number))
    {
        LogDefault("GetDoubleData: XPath error: Bad result type\n");
        value = 0.0;
        return false;
    }
    value = number;
    return true;
}

bool C_FileConfig::GetBoolData(const std::string& xpath, bool& value)
{
    if (!isLoaded())
        return false;
    std::string text;
    if (!ReadFirstText(m_pXPathContext, "GetBoolData", xpath, text))
        return false;
    value = text == "true";
    return true;
}

bool C_FileConfig::GetStringVectorData(const std::string& xpath, std::vector<std::string>& values)
{
    if (!isLoaded())
        return false;
    XPathResult result = Evaluate(m_pXPathContext, xpath);
    if (!result || result->type != XPATH_NODESET || !result->nodesetval)
    {
        LogDefault("GetStringVectorData: XPath error: Unable to eval xpath expression: " + LastErrorCode() +
                   " or not a node set\n");
        return false;
    }
    values.clear();
    const xmlNodeSet& nodes = *result->nodesetval;
    values.reserve(static_cast<std::size_t>(nodes.nodeNr));
    std::string text;
    for (int i = 0; i < nodes.nodeNr; ++i)
        if (nodes.nodeTab[i] && NodeText(nodes.nodeTab[i], text))
            values.push_back(text);
    return true;
}

bool C_FileConfig::GetANSIStringVectorData(const std::string& xpath, std::vector<std::string>& values)
{
    std::vector<std::string> texts;
    if (!GetStringVectorData(xpath, texts))
        return false;
    values.clear();
    for (const std::string& text : texts)
        values.push_back(velwin32::Utf8ToWindows1252(text));
    return true;
}

bool C_FileConfig::GetCount(const std::string& xpath, int& count)
{
    return GetIntData("count(" + xpath + ")", count);
}

bool C_FileConfig::SetData(const std::string& xpath, const std::string& value)
{
    if (!isLoaded())
        return false;
    if (!velcore::IsXmlText(value))
    {
        LogDefault("SetData: XPath error: value is not XML text\n");
        return false;
    }
    XPathResult result = Evaluate(m_pXPathContext, xpath);
    const bool single = result && result->type == XPATH_NODESET && result->nodesetval &&
                        result->nodesetval->nodeNr == 1 && result->nodesetval->nodeTab[0] &&
                        HasSettableContent(*result->nodesetval->nodeTab[0]);
    if (!single)
    {
        LogDefault("SetData: XPath error: Unable to eval xpath expression: " + LastErrorCode() + "\n");
        return false;
    }
    xmlNode* node = result->nodesetval->nodeTab[0];
    // Content written unescaped is kept as a parser reads it back from the
    // file, so the document in memory and the one Dump writes agree.
    std::string text = value;
    velcore::RawContentKind kind;
    if (IsRawContentNode(*node, kind))
    {
        text = velcore::RawContentAsRead(kind, value);
        if (!velcore::FitsRawContent(kind, text))
        {
            LogDefault("SetData: XPath error: value cannot be written in this node\n");
            return false;
        }
    }
    if (!SetNodeText(node, text))
    {
        LogDefault("SetData: XPath error: Unable to eval xpath expression: " + LastErrorCode() + "\n");
        return false;
    }
    return true;
}

bool C_FileConfig::SetANSIData(const std::string& xpath, const std::string& value)
{
    return SetData(xpath, velwin32::Windows1252ToUtf8(value));
}

bool C_FileConfig::Dump(const std::string& path)
{
    if (!isLoaded())
        return false;
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(m_pDocument, &text, &size, 1);
    if (!text)
    {
        LogDefault("C_FileConfig: Dump error: Unable to write file '" + path + "'\n");
        return false;
    }
    const std::string content(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    std::string reason;
    switch (velcore::ReplaceFileContent(path, content, &LoadsBack, &reason))
    {
    case velcore::ReplaceOutcome::Replaced:
        return true;
    case velcore::ReplaceOutcome::NotRegularFile:
        LogDefault("C_FileConfig: Dump error: '" + path + "' is not a regular file\n");
        return false;
    case velcore::ReplaceOutcome::CheckFailed:
        LogDefault("C_FileConfig: Dump error: the document written for '" + path + "' does not load back\n");
        return false;
    case velcore::ReplaceOutcome::WriteFailed:
        break;
    }
    LogDefault("C_FileConfig: Dump error: Unable to write file '" + path + "': " + reason + "\n");
    return false;
}
