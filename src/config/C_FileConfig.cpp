// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_FileConfig.h>

#include "config/ReplaceFileContent.h"
#include "config/XPathDirectPath.h"
#include "config/XPathExpressionCache.h"
#include "config/XPathNodeValue.h"
#include "config/XmlCharacters.h"
#include "config/XmlErrorCollector.h"
#include "config/XmlFileParser.h"
#include "config/XmlNodeContent.h"

#include <DebugStream/DebugStream.h>
#include <win32/codepage.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>
#include <libxml/xpath.h>

#include <limits>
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

// What libxml2 reported during the current evaluation: the XPath context
// of the loaded document reports here, and so do libxml2's failures to get
// memory, which it records as the thread's last error.
velcore::XmlErrorCollector& EvaluationErrors()
{
    static velcore::XmlErrorCollector errors;
    return errors;
}

// The libxml2 code of the error of this evaluation, 0 when none.
std::string LastErrorCode()
{
    return std::to_string(EvaluationErrors().Code());
}

// The evaluation message of the operation label, with the error code, and
// libxml2's reason on a line of its own when it gave one.
void LogEvaluationFailure(const char* label, const std::string& suffix = std::string())
{
    LogDefault(std::string(label) + ": XPath error: Unable to eval xpath expression: " + LastErrorCode() + suffix +
               "\n");
    const std::string reason = EvaluationErrors().Reason(std::string());
    if (!reason.empty())
        LogDefault(std::string(label) + ": XPath error: " + reason + "\n");
}

// The expressions a host evaluates, compiled once each.
velcore::XPathExpressionCache& Expressions()
{
    static velcore::XPathExpressionCache expressions;
    return expressions;
}

// The value of xpath, or null when it does not compile, fails to evaluate,
// or libxml2 ran out of memory on the way (its value could be cut short).
XPathResult Evaluate(xmlXPathContext* context, const std::string& xpath)
{
    EvaluationErrors().Clear();
    XPathResult result(Expressions().Evaluate(xpath, context));
    if (EvaluationErrors().Failed())
        result.reset();
    return result;
}

// Whether libxml2 ran out of memory since the evaluation began, in a cast
// that then gives an empty text or NaN instead of failing.
bool CastFailed()
{
    return EvaluationErrors().OutOfMemory();
}

std::string TakeXmlString(xmlChar* text)
{
    std::string value(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

// The expressions of the forms configurations use, answered by a walk of
// the tree.
velcore::XPathDirectPath& DirectPaths()
{
    static velcore::XPathDirectPath paths;
    return paths;
}

// The nodes xpath selects, when the walk answers it; null when libxml2 has
// to evaluate it. Starts the evaluation as Evaluate does.
const std::vector<xmlNode*>* SelectDirectly(xmlXPathContext* context, const std::string& xpath)
{
    EvaluationErrors().Clear();
    return DirectPaths().Select(xpath, *context->doc);
}

bool IsNonEmptyNodeSet(const xmlXPathObject& result)
{
    return result.type == XPATH_NODESET && !xmlXPathNodeSetIsEmpty(result.nodesetval);
}

// The string value of the first node selected; label names the operation
// in the evaluation message.
bool ReadFirstText(xmlXPathContext* context, const char* label, const std::string& xpath, std::string& text)
{
    if (const std::vector<xmlNode*>* nodes = SelectDirectly(context, xpath))
    {
        if (nodes->empty())
        {
            LogSource("GetData: XPath request: no result found for '" + xpath + "'\n");
            return false;
        }
        std::string first;
        if (velcore::XPathStringValue(*nodes->front(), first) && !CastFailed())
        {
            text = std::move(first);
            return true;
        }
        // libxml2 reports what went wrong.
    }
    XPathResult result = Evaluate(context, xpath);
    if (!result)
    {
        LogEvaluationFailure(label);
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
    std::string castText = TakeXmlString(cast);
    if (CastFailed())
    {
        LogEvaluationFailure(label);
        return false;
    }
    text = std::move(castText);
    return true;
}

// The value of the expression as a number; NaN when it has none.
bool ReadNumber(xmlXPathContext* context, const char* label, const std::string& xpath, double& number)
{
    if (const std::vector<xmlNode*>* nodes = SelectDirectly(context, xpath))
    {
        // An empty node set is no number.
        double value = std::numeric_limits<double>::quiet_NaN();
        if (nodes->empty() || (velcore::XPathNumberValue(*nodes->front(), value) && !CastFailed()))
        {
            number = value;
            return true;
        }
    }
    XPathResult result = Evaluate(context, xpath);
    if (!result)
    {
        LogEvaluationFailure(label);
        return false;
    }
    number = xmlXPathCastToNumber(result.get());
    if (CastFailed())
    {
        LogEvaluationFailure(label);
        return false;
    }
    return true;
}

// Whether the file at path parses into a document with a root element.
bool LoadsBack(const std::string& path)
{
    velcore::XmlErrorCollector errors;
    xmlDoc* document = velcore::ParseXmlFile(path, XML_PARSE_NONET, errors);
    if (document)
        xmlFreeDoc(document);
    return document != nullptr;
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
    // Blank text between elements is dropped for this parse alone, and
    // libxml2's messages go to the log, not to standard error.
    velcore::XmlErrorCollector errors;
    xmlDoc* document = velcore::ParseXmlFile(path, XML_PARSE_NOBLANKS, errors);
    if (!document)
    {
        LogDefault("C_FileConfig: XPath error: Unable to parse file !!\n");
        LogDefault("C_FileConfig: XPath error: " + errors.Reason("no document") + "\n");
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
    EvaluationErrors().ListenTo(*context);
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
    if (const std::vector<xmlNode*>* nodes = SelectDirectly(m_pXPathContext, xpath))
    {
        std::vector<std::string> texts(nodes->size());
        std::size_t read = 0;
        while (read < texts.size() && velcore::XPathStringValue(*(*nodes)[read], texts[read]))
            ++read;
        if (read == texts.size() && !CastFailed())
        {
            values.swap(texts);
            return true;
        }
    }
    XPathResult result = Evaluate(m_pXPathContext, xpath);
    if (!result || result->type != XPATH_NODESET || !result->nodesetval)
    {
        LogEvaluationFailure("GetStringVectorData", " or not a node set");
        return false;
    }
    std::vector<std::string> texts;
    const xmlNodeSet& nodes = *result->nodesetval;
    texts.reserve(static_cast<std::size_t>(nodes.nodeNr));
    std::string text;
    for (int i = 0; i < nodes.nodeNr; ++i)
        if (nodes.nodeTab[i] && velcore::XPathStringValue(*nodes.nodeTab[i], text))
            texts.push_back(text);
    if (CastFailed())
    {
        LogEvaluationFailure("GetStringVectorData", " or not a node set");
        return false;
    }
    values.swap(texts);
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
                        velcore::HasSettableContent(*result->nodesetval->nodeTab[0]);
    if (!single)
    {
        LogEvaluationFailure("SetData");
        return false;
    }
    switch (velcore::SetXmlNodeContent(*result->nodesetval->nodeTab[0], value))
    {
    case velcore::ContentChange::Done:
        return true;
    case velcore::ContentChange::BreaksNode:
        LogDefault("SetData: XPath error: value cannot be written in this node\n");
        return false;
    case velcore::ContentChange::EncodingCannotHold:
        LogDefault("SetData: XPath error: the document's encoding cannot hold the value in this node\n");
        return false;
    case velcore::ContentChange::NoContent:
    case velcore::ContentChange::Failed:
        break;
    }
    LogEvaluationFailure("SetData");
    return false;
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
