// SPDX-License-Identifier: BSL-1.0
#include "config/DomDocumentWriter.h"

#include <Poco/DOM/DOMSerializer.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/XML/XMLWriter.h>

#include <sstream>

namespace velcore {

namespace {

// Poco's XMLWriter, with each carriage return of character data outside a
// CDATA section written as a character reference.
class CarriageReturnEscapingWriter : public Poco::XML::XMLWriter
{
public:
    using Poco::XML::XMLWriter::XMLWriter;

    // Splits the run at each carriage return: "a\rb" hands "a" to the base class, writes the
    // reference, then hands over "b". The base class still escapes everything else.
    void characters(const Poco::XML::XMLChar ch[], int start, int length) override
    {
        // A parser doesn't expand references inside CDATA, so "&#xD;" there would read back as
        // five literal characters.
        if (m_bInCData)
        {
            Poco::XML::XMLWriter::characters(ch, start, length);
            return;
        }
        const int end = start + length;
        int from = start;
        for (int i = start; i < end; ++i)
        {
            if (ch[i] != '\r')
                continue;
            if (i > from)
                Poco::XML::XMLWriter::characters(ch, from, i - from);
            // Written raw, since the base characters() would escape the ampersand and give
            // "&amp;#xD;".
            rawCharacters("&#xD;");
            from = i + 1;
        }
        if (end > from)
            Poco::XML::XMLWriter::characters(ch, from, end - from);
    }

    void startCDATA() override
    {
        Poco::XML::XMLWriter::startCDATA();
        m_bInCData = true;
    }

    void endCDATA() override
    {
        m_bInCData = false;
        Poco::XML::XMLWriter::endCDATA();
    }

private:
    bool m_bInCData = false;
};

} // namespace

std::string WriteDomDocument(const Poco::XML::Document& document)
{
    std::ostringstream text;
    CarriageReturnEscapingWriter writer(text, Poco::XML::XMLWriter::WRITE_XML_DECLARATION);
    writer.setNewLine(Poco::XML::XMLWriter::NEWLINE_LF);
    Poco::XML::DOMSerializer serializer;
    serializer.setContentHandler(&writer);
    serializer.setDTDHandler(&writer);
    // CDATA boundaries and comments arrive through this handler; without it startCDATA() would not
    // be called and m_bInCData would stay false. The property travels as a void pointer, so the
    // cast must first select the LexicalHandler base.
    serializer.setProperty(Poco::XML::XMLReader::PROPERTY_LEXICAL_HANDLER,
                           static_cast<Poco::XML::LexicalHandler*>(&writer));
    serializer.serialize(&document);
    return text.str();
}

} // namespace velcore
