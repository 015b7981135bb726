// SPDX-License-Identifier: BSL-1.0
// The direct walk of C_FileConfig's reads, against libxml2's evaluation on
// the same tree: the nodes it selects and the values read from them, and
// the expressions it leaves to libxml2.
#include "config/XPathDirectPath.h"
#include "config/XPathNodeValue.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Entity references left in the tree (the class loads without substituting
// them), CDATA, a prefixed and a default namespace, mixed content.
const char kDocument[] = "<!DOCTYPE config [<!ENTITY t 'tx'><!ENTITY e '<b>in</b>'>]>"
                         "<config xmlns:p='urn:p'><items>"
                         "<item id='1' kind='k1'><name>one</name><value>3.9</value></item>"
                         "<item id='2' kind='k1'><name>two<![CDATA[ &more]]></name><value>-3.9</value></item>"
                         "<item id='t' ref='&t;'><name>t&t;</name><value>&e;</value></item>"
                         "<item id='3' p:id='9'>lead<name>three</name>tail<![CDATA[cd]]><value> 1e2 </value></item>"
                         "<p:item id='4'/>"
                         "</items><spaced xmlns='urn:d'><item id='5'/></spaced></config>";

// Frees the whole tree. The node pointers that Select() and libxml2 return point into it, so the
// document has to outlive them.
struct DocumentDeleter
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

std::unique_ptr<xmlDoc, DocumentDeleter> Parse()
{
    // Without XML_PARSE_NOENT, &t; and &e; stay as reference nodes, and the reads must look
    // through them: "t&t;" has the value "ttx". The pointer is null if parsing fails, which the
    // tests assert against.
    return std::unique_ptr<xmlDoc, DocumentDeleter>(
        xmlReadMemory(kDocument, static_cast<int>(std::strlen(kDocument)), "test.xml", nullptr, XML_PARSE_NOBLANKS));
}

// Takes over a string allocated by libxml2: copies it, then frees it. A null gives "(null)", so it
// cannot pass for an empty value.
std::string Take(xmlChar* text)
{
    std::string value = text ? reinterpret_cast<const char*>(text) : "(null)";
    xmlFree(text);
    return value;
}

// The string values of nodes.
std::vector<std::string> Values(const std::vector<xmlNode*>& nodes)
{
    std::vector<std::string> values;
    for (xmlNode* node : nodes)
    {
        std::string text;
        EXPECT_TRUE(velcore::XPathStringValue(*node, text));
        values.push_back(text);
    }
    return values;
}

TEST(XPathDirectPath, SelectsWhatLibxml2SelectsAndReadsItsValues)
{
    const auto document = Parse();
    ASSERT_TRUE(document);
    xmlXPathContext* context = xmlXPathNewContext(document.get());
    ASSERT_TRUE(context);
    // Each predicate counts positions anew among the nodes the one before it left:
    // [2][@kind='k1'][1] takes the second item, keeps it for its kind, and finds it first of one.
    // A star also matches p:item, so *[last()] yields id 4 where item[last()] yields the item with
    // id 3. A name without a prefix matches only nodes in no namespace, so /config/spaced/item is
    // empty, while stars reach id 5.
    const struct
    {
        std::string xpath;
        std::vector<std::string> values;
    } cases[] = {
        {"/config/items/item[@id='2']/name", {"two &more"}},
        {"/config/items/item/name", {"one", "two &more", "ttx", "three"}},
        {"/config/items/item/value", {"3.9", "-3.9", "in", " 1e2 "}},
        {"/config/items/item/@id", {"1", "2", "t", "3"}},
        {"/config/items/item/@ref", {"tx"}},
        {"/config/items/item[2]/@kind", {"k1"}},
        {"/config/items/item[last()]/name", {"three"}},
        {"/config/items/*[last()]/@id", {"4"}},
        {"/config/items/item[@kind='k1'][2]/value", {"-3.9"}},
        {"/config/items/item[2][@kind='k1'][1]/value", {"-3.9"}},
        {"/config/items/item[1][@id='2']", {}},
        {"/config/items/item[@id='3']/text()", {"lead", "tail", "cd"}},
        {"/config/items/item[@id='3']/text()[last()]", {"cd"}},
        {" / config / items / item [ @ id = \"3\" ] [ 1 ] / text ( ) [ 2 ] ", {"tail"}},
        {"/config/items/item[@id='9']", {}},
        {"/config/items/item[9]", {}},
        {"/config/spaced/item", {}},
        {"/config/*[2]/*/@id", {"5"}},
        {"/config/items/item[@id='1']", {"one3.9"}},
        {"/config/items/item/@missing", {}},
        {"/@id", {}},
        {"/config/" + std::string(300, 'n'), {}},
        {"/", {"one3.9two &more-3.9ttxinleadthreetailcd 1e2 "}},
    };
    // One object answers every case in turn, so a result that leaked from one expression into the
    // next would show as a mismatch.
    velcore::XPathDirectPath direct;
    for (const auto& c : cases)
    {
        // Null means "declined", while a pointer to an empty vector is the answer "no nodes"; the
        // cases with no values need the second. The result is used up before the next Select() on
        // the same object.
        const std::vector<xmlNode*>* selected = direct.Select(c.xpath, *document);
        ASSERT_TRUE(selected) << c.xpath;
        xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(c.xpath.c_str()), context);
        ASSERT_TRUE(result && result->type == XPATH_NODESET) << c.xpath;
        // libxml2 may report an empty result with a null nodesetval, so that case becomes an empty
        // vector.
        const std::vector<xmlNode*> expected =
            result->nodesetval ? std::vector<xmlNode*>(result->nodesetval->nodeTab,
                                                       result->nodesetval->nodeTab + result->nodesetval->nodeNr)
                               : std::vector<xmlNode*>();
        // Compares node addresses, so the same nodes are required in the same order, not just
        // nodes with equal text.
        EXPECT_EQ(*selected, expected) << c.xpath;
        EXPECT_EQ(Values(*selected), c.values) << c.xpath;
        for (xmlNode* node : *selected)
        {
            std::string text;
            double number = 0;
            ASSERT_TRUE(velcore::XPathStringValue(*node, text) && velcore::XPathNumberValue(*node, number));
            EXPECT_EQ(text, Take(xmlXPathCastNodeToString(node))) << c.xpath;
            const double cast = xmlXPathCastStringToNumber(reinterpret_cast<const xmlChar*>(text.c_str()));
            // NaN is not equal to itself, so two NaN results, as for the text "one", are accepted
            // by a test of their own.
            EXPECT_TRUE((std::isnan(number) && std::isnan(cast)) || number == cast) << c.xpath;
        }
        // Frees the result and its list of pointers; the nodes themselves belong to the document.
        xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(context);
}

// Whatever the walk could not answer exactly as libxml2 does is left to
// libxml2: other forms of XPath, prefixes, expressions libxml2 rejects or
// reads up to a NUL, and an attribute compared whose value holds an entity
// reference (the third item's ref), which libxml2 compares by a rule of its
// own.
TEST(XPathDirectPath, DeclinesWhatItCannotAnswerExactly)
{
    const auto document = Parse();
    ASSERT_TRUE(document);
    // Stored as std::string with an explicit length where needed: "/config", the NUL and "/items"
    // make 14 characters, which a C string would cut to 7. The name of 2000 letters is declined,
    // whereas the other test has one of 300 answered, so the length limit lies between them.
    const std::string declined[] = {
        "/config/items/item[@ref='tx']",
        "//item",
        "config/items",
        "/config/items/p:item",
        "/config/items/item[@p:id='9']",
        "/config/items/item[position()=1]",
        "/config/items/item[@id=1]",
        "/config/items/item[@id!='1']",
        "/config/items/item[@id='1' and @kind='k1']",
        "/config/items/item[0]",
        "/config/items/item[1.0]",
        "/config/items/item[1e0]",
        "/config/items/item[1234567890]",
        "/config/items/item[lastx()]",
        "/config/items/item/..",
        "/config/./items",
        "/config/items/item/@*",
        "/config/items/item/@id[1]",
        "/config/items/item/@id/text()",
        "/config/items/item/text()/name",
        "/config/items/item/node()",
        "/config/items/child::item",
        "/config/items/item | /config",
        "/config/items/item[@id='1",
        "/config/items/item[@id='\x01']",
        "/config/",
        "/ /config",
        "/config/it\xC3\xA9m",
        std::string("/config\0/items", 14),
        "count(/config)",
        "/config/items/item[1] * 2",
        "/" + std::string(2000, 'a'),
    };
    velcore::XPathDirectPath direct;
    // An empty selection would fail here as well: the caller must be able to tell "ask libxml2"
    // from "nothing found".
    for (const std::string& xpath : declined)
        EXPECT_EQ(direct.Select(xpath, *document), nullptr) << xpath;
}

} // namespace
