// SPDX-License-Identifier: BSL-1.0
#include "config/ExpandedTextFilter.h"

#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/Locator.h>
#include <Poco/SAX/SAXException.h>

namespace velcore {

// Sits between parent and the content handler that builds the document. Each overridden event asks
// Within() first and reaches the base class, which forwards it, only on true.
ExpandedTextFilter::ExpandedTextFilter(Poco::XML::XMLReader& parent, std::uint64_t limit)
    : Poco::XML::XMLFilterImpl(&parent), m_uiLimit(limit)
{
}

// To be called once the parse has returned: going over the limit doesn't fail the parse, it only
// leaves the document cut short.
void ExpandedTextFilter::ThrowIfExceeded() const
{
    if (!m_bExceeded)
        return;
    // The wording about ten times and 1 MiB holds only for a limit that comes from
    // ExpandedTextLimit().
    throw Poco::XML::SAXParseException("entity references and attribute defaults expand the text beyond " +
                                           std::to_string(m_uiLimit) +
                                           " bytes, ten times the document's size and 1 MiB",
                                       Poco::XML::XMLString(), Poco::XML::XMLString(), m_iLine, m_iColumn);
}

bool ExpandedTextFilter::Within(std::uint64_t bytes)
{
    // Once set, the flag stays set, so the position of the first crossing is kept.
    if (m_bExceeded)
        return false;
    // The limit itself is still allowed: with a limit of 100 and 90 counted, 10 more bytes pass
    // and the next one trips the flag.
    m_uiCount += bytes;
    if (m_uiCount <= m_uiLimit)
        return true;
    m_bExceeded = true;
    // The locator follows the parser, so the position has to be taken now rather than in
    // ThrowIfExceeded(). Without a locator both numbers stay 0.
    if (m_pLocator)
    {
        m_iLine = m_pLocator->getLineNumber();
        m_iColumn = m_pLocator->getColumnNumber();
    }
    return false;
}

void ExpandedTextFilter::setDocumentLocator(const Poco::XML::Locator* locator)
{
    m_pLocator = locator;
    Poco::XML::XMLFilterImpl::setDocumentLocator(locator);
}

void ExpandedTextFilter::startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                                      const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes)
{
    // Values are summed before the single check, so an element goes on with its full set of
    // attributes or not at all.
    std::uint64_t bytes = 0;
    for (int i = 0; i < attributes.getLength(); ++i)
        bytes += attributes.getValue(i).size();
    if (Within(bytes))
        Poco::XML::XMLFilterImpl::startElement(uri, localName, qname, attributes);
}

void ExpandedTextFilter::endElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                                    const Poco::XML::XMLString& qname)
{
    // Zero adds nothing and just asks whether events still flow. An end whose start was dropped
    // must not reach the builder unmatched.
    if (Within(0))
        Poco::XML::XMLFilterImpl::endElement(uri, localName, qname);
}

void ExpandedTextFilter::characters(const Poco::XML::XMLChar ch[], int start, int length)
{
    // The run that crosses the limit is dropped whole, not cut at the limit.
    if (Within(static_cast<std::uint64_t>(length)))
        Poco::XML::XMLFilterImpl::characters(ch, start, length);
}

void ExpandedTextFilter::ignorableWhitespace(const Poco::XML::XMLChar ch[], int start, int length)
{
    if (Within(static_cast<std::uint64_t>(length)))
        Poco::XML::XMLFilterImpl::ignorableWhitespace(ch, start, length);
}

void ExpandedTextFilter::processingInstruction(const Poco::XML::XMLString& target, const Poco::XML::XMLString& data)
{
    if (Within(0))
        Poco::XML::XMLFilterImpl::processingInstruction(target, data);
}

void ExpandedTextFilter::startPrefixMapping(const Poco::XML::XMLString& prefix, const Poco::XML::XMLString& uri)
{
    if (Within(0))
        Poco::XML::XMLFilterImpl::startPrefixMapping(prefix, uri);
}

void ExpandedTextFilter::endPrefixMapping(const Poco::XML::XMLString& prefix)
{
    if (Within(0))
        Poco::XML::XMLFilterImpl::endPrefixMapping(prefix);
}

void ExpandedTextFilter::skippedEntity(const Poco::XML::XMLString& name)
{
    if (Within(0))
        Poco::XML::XMLFilterImpl::skippedEntity(name);
}

} // namespace velcore
