// SPDX-License-Identifier: BSL-1.0
#include "FlowchartReader.h"

#include <velcore/XMLElementString.h>

#include <Poco/Exception.h>
#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/DefaultHandler.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/String.h>

#include <fstream>
#include <memory>
#include <vector>

namespace workshop {

namespace {

// Reads an XML file into a tree of linked elements. ReadFlowchart runs the SAX parser, whose
// events drive TreeBuilder: a start tag creates and links an element, text gathers on a stack of
// open elements, and the end tag stores it as content. The builder owns the tree until Release, so
// a parse that throws leaves nothing for the caller to free.
template <class T>
T* Checked(T* object)
{
    if (!object)
        throw Poco::OutOfMemoryException("element tree");
    return object;
}

class TreeBuilder : public Poco::XML::DefaultHandler
{
public:
    ~TreeBuilder() override { delete m_pRoot; }

    XMLElement* Release()
    {
        XMLElement* root = m_pRoot;
        m_pRoot = nullptr;
        return root;
    }

    void startElement(const Poco::XML::XMLString&, const Poco::XML::XMLString& localName,
                      const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes) override
    {
        // The parser may leave the local name empty when namespaces are off; the qualified name
        // then names the element.
        auto* element = Checked(new XMLElement(localName.empty() ? qname : localName));
        // Linked into the tree first, so that it is owned even if a later
        // allocation fails.
        if (m_vOpen.empty())
        {
            delete m_pRoot;
            m_pRoot = element;
        }
        else if (m_vOpen.back().m_pLastSon)
            m_vOpen.back().m_pLastSon->m_pBrother = element;
        else
            m_vOpen.back().m_pElement->m_pSon = element;
        // The parent is still on top of the stack, because the new element is pushed last. In
        // <a><b/><c/></a>, b becomes the m_pSon of a, and c, reached through m_pLastSon, the
        // m_pBrother of b.
        if (!m_vOpen.empty())
            m_vOpen.back().m_pLastSon = element;

        auto* attributeString = Checked(new XMLElementString());
        element->m_pAttribut = attributeString;
        for (int i = 0; i < attributes.getLength(); ++i)
            attributeString->GetMap()[attributes.getQName(i)] = attributes.getValue(i);
        m_vOpen.push_back(S_Open{element, nullptr, std::string()});
    }

    void endElement(const Poco::XML::XMLString&, const Poco::XML::XMLString&, const Poco::XML::XMLString&) override
    {
        S_Open open = m_vOpen.back();
        m_vOpen.pop_back();
        // Trimming waits until the end tag, when all pieces are joined; blank text, such as
        // indentation between tags, sets no content.
        const std::string text = Poco::trim(open.m_sText);
        if (!text.empty())
            open.m_pElement->m_pContent = Checked(new XMLElementString(text));
    }

    void characters(const Poco::XML::XMLChar ch[], int start, int length) override
    {
        // A parser may deliver one text in several pieces, so they are appended. Text around a
        // child joins up as well: <a>x<b/>y</a> gives a the text "xy".
        if (!m_vOpen.empty())
            m_vOpen.back().m_sText.append(ch + start, static_cast<std::size_t>(length));
    }

private:
    struct S_Open
    {
        XMLElement* m_pElement;
        Element* m_pLastSon;
        std::string m_sText;
    };

    XMLElement* m_pRoot = nullptr;
    std::vector<S_Open> m_vOpen;
};

} // namespace

XMLElement* ReadFlowchart(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Poco::FileNotFoundException(path);
    TreeBuilder builder;
    Poco::XML::SAXParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
    parser.setContentHandler(&builder);
    Poco::XML::InputSource source(file);
    parser.parse(&source);
    // Ownership leaves the builder here; without Release its destructor would delete the tree
    // being returned.
    XMLElement* root = builder.Release();
    if (!root)
        throw Poco::DataFormatException("no root element in " + path);
    return root;
}

} // namespace workshop
