// SPDX-License-Identifier: BSL-1.0
#pragma once
// The demo's document reader: an XML flowchart file read into an element
// tree, with each start tag's attributes in its attribute string and the
// trimmed text in its content.
#include <velcore/XMLElement.h>

#include <string>

namespace workshop {

// The root element of the file; the caller owns the tree. Throws
// Poco::XML::SAXException (or Poco::Exception) when the file cannot be read.
XMLElement* ReadFlowchart(const std::string& path);

} // namespace workshop
