// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: the XPath string and number values of one libxml2 node, as
// libxml2's casts give them, read in place where the node holds its text
// in one piece.
#include <string>

struct _xmlNode;

namespace velcore {

// The string value of node, as xmlXPathCastNodeToString gives it (a text
// node's content, the text of an element's descendants with entity
// references expanded, an attribute's value). A text node, and an element
// or attribute whose one child is a text or CDATA node, give that text
// without the copy libxml2 would make and free. False when libxml2 could
// not make the value (out of memory).
bool XPathStringValue(_xmlNode& node, std::string& text);

// The number value of node: its string value read as
// xmlXPathCastStringToNumber reads a text, NaN when it is no number. False
// when libxml2 could not make the string value.
bool XPathNumberValue(_xmlNode& node, double& number);

} // namespace velcore
