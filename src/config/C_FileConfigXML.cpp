// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_FileConfigXML.h>

#include "config/DomDocumentWriter.h"
#include "config/DomTextParser.h"
#include "config/NodePathList.h"
#include "config/ReplaceFileContent.h"
#include "config/XmlCharacters.h"

#include <DebugStream/DebugStream.h>
#include <win32/codepage.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Attr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Node.h>
#include <Poco/DOM/Text.h>
#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/NumberParser.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/SAX/SAXParser.h>

namespace {

using Poco::XML::Node;

const char* const kSourceStream = ".\\src\\C_FileConfigXML";

void LogDefault(const std::string& text)
{
    // The line ending is added here, so callers pass their text without one.
    DebugStream::acqFlux(nullptr) << text << dbgstrm_endl;
}

void LogSource(const std::string& text)
{
    DebugStream::acqFlux(kSourceStream) << text << dbgstrm_endl;
}

std::string NoResult(const char* operation, const std::string& path)
{
    return std::string("C_FileConfigXML::") + operation + ": no result for XPathRequest \"" + path + "\"";
}

// Whether the node's content is written out unescaped (a comment, a
// processing instruction, a CDATA section), and as which kind.
bool IsRawContentNode(const Node& node, velcore::RawContentKind& kind)
{
    // kind is written only together with a true result. Elements, attributes and plain text nodes
    // take the default branch and leave it untouched.
    switch (node.nodeType())
    {
    case Node::COMMENT_NODE:
        kind = velcore::RawContentKind::Comment;
        return true;
    case Node::PROCESSING_INSTRUCTION_NODE:
        kind = velcore::RawContentKind::ProcessingInstruction;
        return true;
    case Node::CDATA_SECTION_NODE:
        kind = velcore::RawContentKind::CData;
        return true;
    default:
        return false;
    }
}

// Whether the file at path is well-formed XML; a parse without handlers
// only checks.
bool LoadsBack(const std::string& path)
{
    try
    {
        // The source only refers to the stream, so the stream is declared first and outlives the
        // parse. A file that cannot be opened throws a Poco exception too and therefore counts as
        // not loading back.
        Poco::FileInputStream stream(path);
        Poco::XML::InputSource source(stream);
        Poco::XML::SAXParser parser;
        parser.parse(&source);
        return true;
    }
    catch (const Poco::Exception&)
    {
        return false;
    }
}

// Replaces the node's content with text; false for a node without one.
bool SetNodeText(Node& node, const std::string& text)
{
    switch (node.nodeType())
    {
    case Node::ELEMENT_NODE:
    {
        // An element loses all its children, nested elements included, before the new text goes
        // in. The first child is asked for again in each round because the previous one has just
        // been removed.
        while (Node* child = node.firstChild())
            node.removeChild(child);
        // An empty text leaves the element without children instead of giving it an empty text
        // node.
        if (!text.empty())
        {
            // createTextNode hands over a reference that the caller must release. The AutoPtr does
            // that at the end of the block, while appendChild keeps a reference of its own for the
            // tree.
            Poco::AutoPtr<Poco::XML::Text> content = node.ownerDocument()->createTextNode(text);
            node.appendChild(content);
        }
        return true;
    }
    case Node::ATTRIBUTE_NODE:
        static_cast<Poco::XML::Attr&>(node).setValue(text);
        return true;
    case Node::TEXT_NODE:
    case Node::CDATA_SECTION_NODE:
    case Node::COMMENT_NODE:
    case Node::PROCESSING_INSTRUCTION_NODE:
        node.setNodeValue(text);
        return true;
    default:
        return false;
    }
}

} // namespace

C_FileConfigXML& C_FileConfigXML::GetInstance()
{
    static C_FileConfigXML s_instance;
    return s_instance;
}

C_FileConfigXML::C_FileConfigXML() : m_oParser(nullptr), m_pDocument(nullptr), m_bLoaded(false) {}

C_FileConfigXML::~C_FileConfigXML()
{
    // DOM objects are reference counted, so the document is released, not deleted.
    if (m_pDocument)
        m_pDocument->release();
}

bool C_FileConfigXML::isLoaded() const
{
    return m_bLoaded && m_pDocument;
}

// Dereferences m_pDocument without a test, so callers check isLoaded() first. The node returned
// belongs to the document: it must not be released, and it must not be kept across a load().
Node* C_FileConfigXML::FindNode(const std::string& path) const
{
    return m_pDocument->getNodeByPath(path);
}

// Replaces the current document. After a failed parse nothing is loaded, even if an earlier load
// had succeeded.
bool C_FileConfigXML::load(const std::string& xmlText)
{
    try
    {
        // Parsing comes before the release of the old document. If it throws, m_pDocument still
        // points to the old one, and the handler releases it exactly once.
        Poco::XML::Document* document = velcore::ParseDomText(xmlText);
        if (m_pDocument)
            m_pDocument->release();
        m_pDocument = document;
        m_bLoaded = m_pDocument != nullptr;
    }
    catch (const Poco::Exception& e)
    {
        LogDefault("C_FileConfigXML::load: " + e.displayText());
        // The earlier document is no longer current.
        if (m_pDocument)
            m_pDocument->release();
        m_pDocument = nullptr;
        m_bLoaded = false;
        return false;
    }
    return m_bLoaded;
}

bool C_FileConfigXML::GetData(const std::string& path, std::string& value)
{
    // Cleared before any check, so a failed call leaves an empty string and not the caller's old
    // text.
    value.clear();
    if (!isLoaded())
        return false;
    Node* node = FindNode(path);
    if (!node)
    {
        LogDefault(NoResult("GetData", path));
        return false;
    }
    // innerText joins the text of all descendants: <a>x<b>y</b></a> gives "xy".
    value = node->innerText();
    LogSource("C_FileConfigXML::GetData: found value=" + value);
    return true;
}

bool C_FileConfigXML::GetANSIData(const std::string& path, std::string& value)
{
    // Reading into a local keeps value unchanged when GetData fails, although GetData clears its
    // own output.
    std::string text;
    if (!GetData(path, text))
        return false;
    value = velwin32::Utf8ToWindows1252(text);
    return true;
}

// Shared by GetDoubleData and GetIntData, which check isLoaded() before calling. A missing node
// leaves value as it was, while text that is no number sets it to 0.
bool C_FileConfigXML::ReadNumber(const char* operation, const std::string& path, double& value) const
{
    Node* node = FindNode(path);
    if (!node)
    {
        LogDefault(NoResult(operation, path));
        return false;
    }
    // The point is the decimal separator and the comma groups thousands, whatever the locale:
    // "1,234.5" gives 1234.5.
    if (!Poco::NumberParser::tryParseFloat(node->innerText(), value, '.', ','))
    {
        value = 0.0;
        // operation also selects the wording, so the name GetIntData passes must stay equal to the
        // literal compared here.
        LogDefault(std::string("C_FileConfigXML::") + operation + ": no value in the string to convert to " +
                   (std::string(operation) == "GetIntData" ? "int." : "float."));
        return false;
    }
    return true;
}

bool C_FileConfigXML::GetDoubleData(const std::string& path, double& value)
{
    // Set before the load check, so every failure of this method gives 0.
    value = 0.0;
    if (!isLoaded())
        return false;
    if (!ReadNumber("GetDoubleData", path, value))
        return false;
    DebugStream::acqFlux(kSourceStream) << "C_FileConfigXML::GetDoubleData: found value=" << value << dbgstrm_endl;
    return true;
}

// Reads the text as a double and then truncates it, so "12.7" gives 12. Without a document value
// stays unchanged; the other failures set it to 0.
bool C_FileConfigXML::GetIntData(const std::string& path, int& value)
{
    if (!isLoaded())
        return false;
    double number = 0.0;
    if (!ReadNumber("GetIntData", path, number))
    {
        value = 0;
        return false;
    }
    // NaN and the infinities fail these comparisons too.
    if (!(number > -2147483649.0 && number < 2147483648.0))
    {
        value = 0;
        LogDefault("C_FileConfigXML::GetIntData: no value in the string to convert to int.");
        return false;
    }
    // The cast drops the fraction towards zero. The bounds tested above lie one beyond the int
    // range and are excluded, so 2147483647.9 still passes and becomes 2147483647, while
    // 2147483648 is refused.
    value = static_cast<int>(number);
    LogSource("C_FileConfigXML::GetIntData: found value=" + std::to_string(value));
    return true;
}

bool C_FileConfigXML::GetBoolData(const std::string& path, bool& value)
{
    if (!isLoaded())
        return false;
    Node* node = FindNode(path);
    if (!node)
    {
        LogDefault(NoResult("GetBoolData", path));
        return false;
    }
    const std::string text = node->innerText();
    // Only the exact text "true" counts. "TRUE", "1" or " true" give false, and the call still
    // succeeds, so the result tells that the node exists, not that its text was a boolean.
    value = text == "true";
    LogSource("C_FileConfigXML::GetBoolData: found value=" + text);
    return true;
}

bool C_FileConfigXML::GetStringVectorData(const std::string& path, std::vector<std::string>& values)
{
    if (!isLoaded())
        return false;
    // An empty list is no failure here: the caller gets an empty vector and true, where GetData
    // would return false.
    const std::vector<Node*> nodes = velcore::ListNodesByPath(*m_pDocument, path);
    values.clear();
    for (Node* node : nodes)
        values.push_back(node->innerText());
    return true;
}

bool C_FileConfigXML::GetANSIStringVectorData(const std::string& path, std::vector<std::string>& values)
{
    std::vector<std::string> texts;
    if (!GetStringVectorData(path, texts))
        return false;
    values.clear();
    for (const std::string& text : texts)
        values.push_back(velwin32::Utf8ToWindows1252(text));
    return true;
}

bool C_FileConfigXML::GetCount(const std::string& path, int& count)
{
    if (!isLoaded())
        return false;
    const std::size_t nodes = velcore::ListNodesByPath(*m_pDocument, path).size();
    // The largest int is the limit. Beyond it count keeps its old value, as the cast below could
    // not represent the number.
    if (nodes > 2147483647u)
    {
        LogDefault("C_FileConfigXML::GetCount: too many nodes for XPathRequest \"" + path + "\"");
        return false;
    }
    count = static_cast<int>(nodes);
    return true;
}

// Changes the document in memory only; Dump writes it to a file. The path must select exactly one
// node, and a refused value leaves the tree as it was.
bool C_FileConfigXML::SetData(const std::string& path, const std::string& value)
{
    if (!isLoaded())
        return false;
    if (!velcore::IsXmlText(value))
    {
        LogDefault("C_FileConfigXML::SetData: value is not XML text");
        return false;
    }
    const std::vector<Node*> nodes = velcore::ListNodesByPath(*m_pDocument, path);
    // Content written unescaped is kept as a parser reads it back from the
    // file, so the document in memory and the one Dump writes agree.
    std::string text = value;
    // Left unset until IsRawContentNode returns true, and read only inside that branch.
    velcore::RawContentKind kind;
    if (nodes.size() == 1 && IsRawContentNode(*nodes.front(), kind))
    {
        // The conversion comes before the check because the converted text, not the caller's
        // value, is what gets stored and written.
        text = velcore::RawContentAsRead(kind, value);
        if (!velcore::FitsRawContent(kind, text))
        {
            LogDefault("C_FileConfigXML::SetData: value cannot be written in the node of XPathRequest \"" + path +
                       "\"");
            return false;
        }
    }
    // The size is tested first, so front() is not called on an empty list. A single node of a kind
    // SetNodeText does not handle ends in the same message.
    if (nodes.size() != 1 || !SetNodeText(*nodes.front(), text))
    {
        LogDefault("C_FileConfigXML::SetData: no single node for XPathRequest \"" + path + "\"");
        return false;
    }
    return true;
}

bool C_FileConfigXML::SetANSIData(const std::string& path, const std::string& value)
{
    // Converted first, so the XML character check in SetData sees the UTF-8 text that will be
    // stored.
    return SetData(path, velwin32::Windows1252ToUtf8(value));
}

bool C_FileConfigXML::Dump(const std::string& path)
{
    if (!isLoaded())
        return false;
    // The whole document is turned into text in memory before the target file is involved.
    const std::string text = velcore::WriteDomDocument(*m_pDocument);
    std::string reason;
    // LoadsBack is handed over as the check on the written document, and its refusal comes back as
    // CheckFailed. The reason text is used only for WriteFailed, which leaves the switch for the
    // message at the end.
    switch (velcore::ReplaceFileContent(path, text, &LoadsBack, &reason))
    {
    case velcore::ReplaceOutcome::Replaced:
        return true;
    case velcore::ReplaceOutcome::NotRegularFile:
        LogDefault("C_FileConfigXML::Dump: \"" + path + "\" is not a regular file");
        return false;
    case velcore::ReplaceOutcome::CheckFailed:
        LogDefault("C_FileConfigXML::Dump: the document written for \"" + path + "\" does not load back");
        return false;
    case velcore::ReplaceOutcome::WriteFailed:
        break;
    }
    LogDefault("C_FileConfigXML::Dump: unable to write file \"" + path + "\": " + reason);
    return false;
}
