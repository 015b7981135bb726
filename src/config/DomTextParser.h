// SPDX-License-Identifier: BSL-1.0
#pragma once
// Parsing an XML text into a Poco DOM document whose name pool fits it.
#include <Poco/DOM/Document.h>

#include <string>

namespace velcore {

// The document of text, from a DOM parser whose name pool has room for
// every element and attribute name text can hold (Poco's default pool takes
// 509 and refuses the document past them). The caller owns the document
// (release()). Throws the parser's Poco exceptions, also
// Poco::XML::SAXParseException when entity references or attribute
// defaults expand the text beyond ExpandedTextLimit of its size.
Poco::XML::Document* ParseDomText(const std::string& text);

// The pool size ParseDomText gives text: a prime with room for one name per
// '<' and per '=' of text, and at least Poco's default.
unsigned long DomNamePoolSize(const std::string& text);

} // namespace velcore
