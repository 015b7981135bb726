// SPDX-License-Identifier: BSL-1.0
#pragma once
// The nodes that a node path lists in a Poco DOM document.
#include <string>
#include <vector>

namespace Poco {
namespace XML {
class Node;
} // namespace XML
} // namespace Poco

namespace velcore {

// The nodes that path's last step names under the node its earlier steps
// designate (Node::getNodeByPath of document), in document order. A last
// step "name" or "*", with at most one "[@attr]" (the attribute itself) or
// "[@attr='value']" (the element), names every matching child, or every
// matching element of the document after a leading "//" (further on, "//"
// reads as "/", as getNodeByPath reads it). Any other last step names the one node
// that getNodeByPath finds for the whole path, if any. Throws what
// getNodeByPath throws for a path it cannot parse.
std::vector<Poco::XML::Node*> ListNodesByPath(Poco::XML::Node& document, const std::string& path);

} // namespace velcore
