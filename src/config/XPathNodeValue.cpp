// SPDX-License-Identifier: BSL-1.0
#include "config/XPathNodeValue.h"

#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>

namespace velcore {

namespace {

// The node's text when it holds it in one piece; null when libxml2 has to
// put the value together.
const xmlChar* TextInPlace(const xmlNode& node)
{
    // Text and CDATA nodes carry their characters in content itself. A null content falls through
    // to the callers' copying path, as null stands for "not in one piece".
    if (node.type == XML_TEXT_NODE || node.type == XML_CDATA_SECTION_NODE)
        return node.content;
    if (node.type != XML_ELEMENT_NODE && node.type != XML_ATTRIBUTE_NODE)
        return nullptr;
    // An xmlAttr starts with the same fields as xmlNode, children and last included, so this reads
    // attributes as well as elements. An element holding text, a child element and more text has a
    // first child that is not its last, so only stays null.
    const xmlNode* only = node.children && node.children == node.last ? node.children : nullptr;
    if (only && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
        return only->content;
    return nullptr;
}

} // namespace

bool XPathStringValue(xmlNode& node, std::string& text)
{
    if (const xmlChar* direct = TextInPlace(node))
    {
        text.assign(reinterpret_cast<const char*>(direct));
        return true;
    }
    // The copy is owned here and goes back through xmlFree once text has its own bytes. On failure
    // text keeps its earlier value.
    xmlChar* copy = xmlXPathCastNodeToString(&node);
    if (!copy)
        return false;
    text.assign(reinterpret_cast<const char*>(copy));
    xmlFree(copy);
    return true;
}

bool XPathNumberValue(xmlNode& node, double& number)
{
    if (const xmlChar* direct = TextInPlace(node))
    {
        number = xmlXPathCastStringToNumber(direct);
        return true;
    }
    xmlChar* copy = xmlXPathCastNodeToString(&node);
    if (!copy)
        return false;
    number = xmlXPathCastStringToNumber(copy);
    xmlFree(copy);
    return true;
}

} // namespace velcore
