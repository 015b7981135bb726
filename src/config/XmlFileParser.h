// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: parsing an XML file with libxml2 the way the library and its
// tool do, on a parser context of its own.
#include <string>

struct _xmlDoc;

namespace velcore {

class XmlErrorCollector;

// The document of the XML file at path, parsed with libxml2's options
// (XML_PARSE_* flags) on a parser context of its own: libxml2's
// process-wide defaults are neither used for what options say nor
// changed, and its messages go to errors (which is cleared first), never
// to a process-wide handler. Null, with errors saying why, when the file
// cannot be read, is not well-formed, has no root element, when libxml2
// ran out of memory on the way, or when its entity references would expand
// its text beyond ExpandedTextLimit of the file's size. The caller frees
// the document (xmlFreeDoc).
_xmlDoc* ParseXmlFile(const std::string& path, int options, XmlErrorCollector& errors);

} // namespace velcore
