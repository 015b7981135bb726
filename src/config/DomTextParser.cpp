// SPDX-License-Identifier: BSL-1.0
#include "config/DomTextParser.h"

#include "config/ExpandedTextFilter.h"
#include "config/ExpandedTextLimit.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMBuilder.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/XML/NamePool.h>

#include <algorithm>

namespace velcore {

namespace {

bool IsPrime(unsigned long n)
{
    if (n < 2)
        return false;
    for (unsigned long d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

} // namespace

unsigned long DomNamePoolSize(const std::string& text)
{
    // Each element name follows a '<' and each attribute name comes before
    // a '=', so their number bounds the distinct names; a quarter more keeps
    // the pool's probing short.
    const auto marks = static_cast<unsigned long>(std::count(text.begin(), text.end(), '<') +
                                                  std::count(text.begin(), text.end(), '='));
    unsigned long size = std::max<unsigned long>(509, marks + marks / 4 + 1);
    while (!IsPrime(size))
        ++size;
    return size;
}

Poco::XML::Document* ParseDomText(const std::string& text)
{
    Poco::AutoPtr<Poco::XML::NamePool> pool(new Poco::XML::NamePool(DomNamePoolSize(text)));
    // What Poco's DOMParser builds, with the text counted on its way from
    // the parser to the document.
    Poco::XML::SAXParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, true);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACE_PREFIXES, true);
    ExpandedTextFilter filter(parser, ExpandedTextLimit(text.size()));
    Poco::XML::DOMBuilder builder(filter, pool);
    Poco::AutoPtr<Poco::XML::Document> document(builder.parseMemoryNP(text.data(), text.size()));
    filter.ThrowIfExceeded();
    return document.duplicate();
}

} // namespace velcore
