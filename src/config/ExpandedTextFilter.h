// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: a SAX filter that stops a Poco document from growing once the
// text the parser has delivered passes a limit.
#include <Poco/SAX/XMLFilterImpl.h>

#include <cstdint>

namespace Poco {
namespace XML {
class Locator;
}
} // namespace Poco

namespace velcore {

// Passes the events of a parse on, counting the bytes of character data and
// of attribute values as the parser delivers them: with entity references
// expanded, and with the attribute defaults of the document type filled in
// on each element. Once they pass the limit it passes nothing more on, so
// the document being built stops growing, and the caller refuses it
// (ThrowIfExceeded). It throws nothing into the parser itself: Poco's
// parser leaks its expat parser when a handler throws.
class ExpandedTextFilter : public Poco::XML::XMLFilterImpl
{
public:
    ExpandedTextFilter(Poco::XML::XMLReader& parent, std::uint64_t limit);

    // Throws Poco::XML::SAXParseException, saying where, when the text
    // passed the limit.
    void ThrowIfExceeded() const;

    void setDocumentLocator(const Poco::XML::Locator* locator) override;
    void startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                      const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes) override;
    void endElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                    const Poco::XML::XMLString& qname) override;
    void characters(const Poco::XML::XMLChar ch[], int start, int length) override;
    void ignorableWhitespace(const Poco::XML::XMLChar ch[], int start, int length) override;
    void processingInstruction(const Poco::XML::XMLString& target, const Poco::XML::XMLString& data) override;
    void startPrefixMapping(const Poco::XML::XMLString& prefix, const Poco::XML::XMLString& uri) override;
    void endPrefixMapping(const Poco::XML::XMLString& prefix) override;
    void skippedEntity(const Poco::XML::XMLString& name) override;

private:
    // Counts bytes; whether the text is still within the limit.
    bool Within(std::uint64_t bytes);

    std::uint64_t m_uiLimit;
    std::uint64_t m_uiCount = 0;
    bool m_bExceeded = false;
    int m_iLine = 0;
    int m_iColumn = 0;
    const Poco::XML::Locator* m_pLocator = nullptr;
};

} // namespace velcore
