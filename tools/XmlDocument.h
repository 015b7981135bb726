#pragma once
// An XML file parsed by the tool itself with libxml2, the way the library
// parses configuration files: for xpath eval, and to tell why the library
// refused a file, an expression or a value. The parser's and the XPath
// engine's messages are kept, never printed.
#include <memory>
#include <string>
#include <vector>

struct _xmlDoc;

namespace velcore_tool {

class XmlDocument
{
public:
    // What an expression gives.
    struct S_Value
    {
        enum E_Type { NODES, NUMBER, TEXT, BOOLEAN, OTHER } m_eType = OTHER;
        // NODES: each node as XML (an attribute as name="value"); its
        // string value in m_vTexts.
        std::vector<std::string> m_vNodes;
        std::vector<std::string> m_vTexts;
        // NUMBER, TEXT, BOOLEAN: the value as XPath's string() gives it.
        std::string m_sText;
        // NODES: whether some node has no content to set (a document, a
        // namespace).
        bool m_bHasNodeWithoutContent = false;
    };

    // Parses path; null on failure, with the parser's reason (and its line)
    // in error.
    static std::unique_ptr<XmlDocument> Parse(const std::string& path, std::string& error);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Evaluates expression; false when it is not valid or cannot be
    // evaluated, with error saying which and the XPath engine's reason.
    bool Evaluate(const std::string& expression, S_Value& value, std::string& error) const;

    // Why text cannot be a node's content in XML (not UTF-8, a character
    // XML 1.0 forbids), or an empty text when it can.
    static std::string WhyNotXmlText(const std::string& text);

private:
    explicit XmlDocument(_xmlDoc* document) : m_pDocument(document) {}
    _xmlDoc* m_pDocument;
};

} // namespace velcore_tool
