// SPDX-License-Identifier: BSL-1.0
// SetData with arbitrary values on arbitrary nodes of C_FileConfig, then
// Dump and load again. Input: the XPath expression, a line feed, the value,
// a line feed, then the document. Whatever SetData takes, Dump writes a
// file that loads; the node the expression selected reads back the value
// set (a comment, processing instruction or CDATA section as XML reads its
// unescaped content: line ends made line feeds, and for a processing
// instruction without its leading blanks); and a second Dump of the reloaded
// file writes the same bytes, but for blank space between tags. A text node
// set to blank space may vanish instead: load drops ignorable blanks.
#include <velcore/C_FileConfig.h>

#include "common/FuzzSupport.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace {

std::string g_sInput;
std::string g_sFirst;
std::string g_sSecond;

void Silent(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}

using velcore_fuzz::Finding;
using velcore_fuzz::ReadFile;

// text without the blank space between a ">" and the next "<": load drops
// such blanks, so they are no content to compare.
std::string WithoutBlanksBetweenTags(const std::string& text)
{
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '>')
        {
            const std::size_t next = text.find_first_not_of(" \t\r\n", i + 1);
            kept += '>';
            if (next != std::string::npos && text[next] == '<')
            {
                i = next - 1;
                continue;
            }
            continue;
        }
        kept += text[i];
    }
    return kept;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// What a parser reads back from a node of type written with text: content
// that is written unescaped has its carriage returns, alone or before a line
// feed, read as line feeds; a processing instruction loses its leading
// blanks.
std::string ReadBackAs(xmlElementType type, const std::string& text)
{
    if (type != XML_COMMENT_NODE && type != XML_PI_NODE && type != XML_CDATA_SECTION_NODE)
        return text;
    std::string read;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r')
            read += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            read += '\n';
    if (type == XML_PI_NODE)
        read.erase(0, read.find_first_not_of(" \t\n"));
    return read;
}

// Whether xpath selects exactly one node in document, as load parses it.
// unique receives a path that selects that node alone (xmlGetNodePath's,
// when it selects the node again: it cuts long names), or stays empty;
// type receives the node's type.
bool SelectsOne(const std::string& path, const std::string& xpath, std::string& unique, xmlElementType& type)
{
    xmlDoc* document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NOBLANKS);
    if (!document)
        return false;
    bool one = false;
    xmlXPathContext* context = xmlXPathNewContext(document);
    auto evaluate = [&](const std::string& expression) -> xmlNode* {
        xmlNode* node = nullptr;
        if (xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context))
        {
            if (result->type == XPATH_NODESET && result->nodesetval && result->nodesetval->nodeNr == 1)
                node = result->nodesetval->nodeTab[0];
            xmlXPathFreeObject(result);
        }
        return node;
    };
    if (context)
    {
        if (xmlNode* node = evaluate(xpath))
        {
            one = true;
            type = node->type;
            if (xmlChar* name = xmlGetNodePath(node))
            {
                const std::string candidate = reinterpret_cast<const char*>(name);
                xmlFree(name);
                if (evaluate(candidate) == node)
                    unique = candidate;
            }
        }
        xmlXPathFreeContext(context);
    }
    xmlFreeDoc(document);
    return one;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xmlSetGenericErrorFunc(nullptr, Silent);
    xmlSetStructuredErrorFunc(nullptr, SilentStructured);
    velcore_fuzz::SilenceLoggers();
    g_sInput = velcore_fuzz::ScratchFile("xpath_set_dump", ".in.xml");
    g_sFirst = velcore_fuzz::ScratchFile("xpath_set_dump", ".first.xml");
    g_sSecond = velcore_fuzz::ScratchFile("xpath_set_dump", ".second.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<velcore_fuzz::Fields> fields = velcore_fuzz::SplitFields(data, size);
    if (!fields)
        return 0;
    const std::string& xpath = fields->first;
    const std::string& value = fields->second;
    std::ofstream(g_sInput, std::ios::binary | std::ios::trunc) << fields->rest;

    C_FileConfig& config = C_FileConfig::GetInstance();
    if (!config.load(g_sInput))
        return 0;
    xmlElementType type = XML_ELEMENT_NODE;
    std::string unique;
    const bool one = SelectsOne(g_sInput, xpath, unique, type);
    const bool isText = type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE;
    if (!config.SetData(xpath, value))
        return 0;
    if (!one)
        Finding("SetData took an expression that does not select exactly one node");
    if (!config.Dump(g_sFirst))
        Finding("Dump refused what SetData took");
    if (!config.load(g_sFirst))
        Finding("the dumped file does not load");
    std::string read;
    const bool found = !unique.empty() && config.GetData(unique, read);
    if (isText && IsBlank(value) && !found)
        return 0;
    if (!unique.empty() && (!found || read != ReadBackAs(type, value)))
        Finding("the node does not read back the value set");
    if (!config.Dump(g_sSecond))
        Finding("the reloaded document cannot be dumped");
    if (WithoutBlanksBetweenTags(ReadFile(g_sFirst)) != WithoutBlanksBetweenTags(ReadFile(g_sSecond)))
        Finding("a second dump differs from the first");
    return 0;
}
