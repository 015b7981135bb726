// SPDX-License-Identifier: BSL-1.0
#pragma once
// Writing a Poco DOM document out as XML text that reads back the same.
#include <Poco/DOM/Document.h>

#include <string>

namespace velcore {

// The document as UTF-8 XML with an XML declaration and line feeds for line
// ends. Unlike Poco's DOMWriter, a carriage return in text is written as
// "&#xD;", which a parser reads back as a carriage return; a raw one would
// read back as a line feed. Attribute values are escaped as Poco does
// (carriage returns included); comments, processing instructions and CDATA
// sections are written as they are.
std::string WriteDomDocument(const Poco::XML::Document& document);

} // namespace velcore
