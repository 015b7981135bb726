// SPDX-License-Identifier: BSL-1.0
#pragma once
// An XML file parsed by the tool itself with libxml2: for xpath eval and to
// tell why the library refused a file, an expression or a value (parsed as
// the library parses configuration files), and for xpath set and dump,
// which keep the file as it is apart from the change. The parser's and the
// XPath engine's messages are kept, never printed.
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

    // How the blank text between elements is read.
    enum E_Blanks
    {
        DROP_BLANKS, // as the library reads configuration files
        KEEP_BLANKS, // as the file holds it, for a document written back
    };

    // Parses path; null on failure, with the parser's reason (and its line)
    // in error.
    static std::unique_ptr<XmlDocument> Parse(const std::string& path, E_Blanks blanks, std::string& error);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Evaluates expression; false when it is not valid or cannot be
    // evaluated (also when memory ran out on the way), with error saying
    // which and the XPath engine's reason.
    bool Evaluate(const std::string& expression, S_Value& value, std::string& error) const;

    // Replaces the content of the one node that expression selects with
    // value, as C_FileConfig::SetData does; false, the document unchanged,
    // with error saying why.
    bool SetContent(const std::string& expression, const std::string& value, std::string& error);

    // The document as XML in its own encoding, without formatting: the
    // blank text it was parsed with is all its layout. The XML declaration
    // is written only when the file had one. A ToolError when libxml2
    // cannot write it.
    std::string Text() const;

    // Why text cannot be a node's content in XML (not UTF-8, a character
    // XML 1.0 forbids), or an empty text when it can.
    static std::string WhyNotXmlText(const std::string& text);

private:
    XmlDocument(_xmlDoc* document, bool hasDeclaration) : m_pDocument(document), m_bHasDeclaration(hasDeclaration) {}
    _xmlDoc* m_pDocument;
    bool m_bHasDeclaration;
};

} // namespace velcore_tool
