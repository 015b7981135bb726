// SPDX-License-Identifier: BSL-1.0
#include "config/XmlFileParser.h"

#include "config/EntityExpansion.h"
#include "config/ExpandedTextLimit.h"
#include "config/XmlErrorCollector.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace velcore {

namespace {

// Parses an XML file into a document that the caller owns, or gives null with the reason left in
// the error collector. The collector is cleared and attached before reading, so it hears the whole
// parse. The result then passes checks for memory, well-formedness, a root element and expanded
// text size, in that order. The two deleters free the parser and the document on every early
// return.
struct ParserDeleter
{
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

struct DocumentDeleter
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

} // namespace

xmlDoc* ParseXmlFile(const std::string& path, int options, XmlErrorCollector& errors)
{
    errors.Clear();
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(xmlNewParserCtxt());
    if (!parser)
    {
        errors.Fail(XML_ERR_NO_MEMORY, "out of memory");
        return nullptr;
    }
    errors.ListenTo(*parser);
    std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlCtxtReadFile(parser.get(), path.c_str(), nullptr, options));
    // libxml2 can run out of memory inside the parse and still give a
    // document, cut where the memory ran out.
    if (parser->errNo == XML_ERR_NO_MEMORY || errors.OutOfMemory())
    {
        errors.Fail(XML_ERR_NO_MEMORY, "out of memory");
        return nullptr;
    }
    if (!document || !parser->wellFormed)
    {
        // A file that cannot be read is only a warning of libxml2's.
        errors.Fail(parser->errNo ? parser->errNo : XML_ERR_INTERNAL_ERROR, errors.Reason("not well-formed"));
        return nullptr;
    }
    if (!xmlDocGetRootElement(document.get()))
    {
        errors.Fail(XML_ERR_DOCUMENT_EMPTY, "no root element");
        return nullptr;
    }
    // The count comes from the parser's input, so it is taken while the parser still lives; a
    // negative result is treated as size 0.
    const long size = xmlByteConsumed(parser.get());
    const std::uint64_t limit = ExpandedTextLimit(size > 0 ? static_cast<std::uint64_t>(size) : 0);
    if (!ExpandedTextWithin(*document, limit))
    {
        errors.Fail(XML_ERR_ENTITY_LOOP, "entity references expand the text beyond " + std::to_string(limit) +
                                             " bytes, ten times the file's size and 1 MiB");
        return nullptr;
    }
    // Ownership passes to the caller here, while the parser context is still freed on return.
    return document.release();
}

} // namespace velcore
