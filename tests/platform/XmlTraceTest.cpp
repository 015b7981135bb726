// SPDX-License-Identifier: BSL-1.0
#include <LtXmlLib5/LtXmlLib5.h>
#include <XMLTraceGen/CCell.h>
#include <XMLTraceGen/CHeader.h>
#include <XMLTraceGen/CRole.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The serialisation steps every trace writer of the library takes.
std::string Serialise(const LtXmlLib5::CXmlObjectBase& object)
{
    // Must come before ToXmlStream, or the output could carry the library's banner comment.
    LtXmlLib5::NoBanner();
    const LtXmlLib5::CBinaryData data =
        object.ToXmlStream(false, false, LtXmlLib5::XmlEncoding_UTF8, LtXmlLib5::EOLType_LF,
                           LtXmlLib5::CXmlSerializationContext::m_defaultContext, LtXmlLib5::CompressionType_None);
    // Takes the length from the data object, so the bytes need no terminator.
    return std::string(reinterpret_cast<const char*>(data.GetData()), data.GetLength());
}

// The AutoPtr takes over the reference that parseString hands out. Elements obtained from the
// document are not owned by the caller, so the returned pointer must outlive their use.
Poco::AutoPtr<Poco::XML::Document> Parse(const std::string& xml)
{
    Poco::XML::DOMParser parser;
    return parser.parseString(xml);
}

// Looks at direct children only. The "<absent>" marker separates a missing element from an empty
// one, which would give an empty string.
std::string ChildText(Poco::XML::Element* element, const std::string& name)
{
    Poco::XML::Element* child = element->getChildElement(name);
    return child ? child->innerText() : "<absent>";
}

TEST(XmlTrace, ValuesArriveAsTextWhateverTheyHold)
{
    // Mixes markup characters and both kinds of quote with two characters outside ASCII. In UTF-8,
    // U+00E9 becomes the two bytes C3 A9 and U+20AC the three bytes E2 82 AC.
    const std::wstring hostile = L"<Cust & \"Sons\" 'Ltd'>\u00e9\u20ac";
    CSmartPtr<XMLTraceGen::CHeader> header = XMLTraceGen::CHeader::CreateInstance();
    header->SetCustomerName(hostile);
    header->SetVIN(L"XK9");
    header->SetUserId(L"");

    const std::string xml = Serialise(*header);
    // The XML is already a separate string, so the object can go before parsing.
    header.Release();
    auto document = Parse(xml);
    Poco::XML::Element* root = document->documentElement();
    ASSERT_EQ(root->nodeName(), "Header");
    EXPECT_EQ(ChildText(root, "CustomerName"), "<Cust & \"Sons\" 'Ltd'>\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(ChildText(root, "VIN"), "XK9");
    EXPECT_EQ(ChildText(root, "UserId"), "") << "a field set empty is present";
    EXPECT_EQ(ChildText(root, "Misc"), "<absent>") << "a field never set is absent";
    EXPECT_EQ(xml.find("<!--"), std::string::npos) << "no banner after NoBanner";
}

TEST(XmlTrace, ForbiddenCharacterThrows)
{
    // XML 1.0 allows none of these characters. The last has all bits set: 0xFFFF where wchar_t has
    // 16 bits, and outside Unicode where it has 32.
    for (const std::wstring& bad : {std::wstring(L"a\x01z"), std::wstring(1, static_cast<wchar_t>(0xFFFE)),
                                    std::wstring(1, static_cast<wchar_t>(-1))})
    {
        CSmartPtr<XMLTraceGen::CCell> cell = XMLTraceGen::CCell::CreateInstance();
        // The setter accepts the text; the exception comes from serialising.
        cell->SetFile(bad);
        EXPECT_THROW(Serialise(*cell), LtXmlLib5::CLtException);
        try
        {
            // Serialises again because EXPECT_THROW discards the exception, and the message must
            // name the field that held the character.
            Serialise(*cell);
        }
        catch (const LtXmlLib5::CLtException& e)
        {
            EXPECT_NE(e.GetFullMessage().find(L"File"), std::wstring::npos);
        }
    }
}

TEST(XmlTrace, RoleCarriesItsStartPart)
{
    CSmartPtr<XMLTraceGen::CRoleStart> start = XMLTraceGen::CRoleStart::CreateInstance();
    CSmartPtr<XMLTraceGen::CRole> role = XMLTraceGen::CRole::CreateInstance();
    start->SetDescription(L"d1");
    role->SetSession(L"S1");
    // Larger than 4294967295, so a cut to 32 bits would show in the text.
    role->SetTime(1234567890123ull);
    role->SetValue(L"Diag\\Test");
    role->SetRoleStart(start);
    start.Release(); // the role keeps its part alive

    auto document = Parse(Serialise(*role));
    Poco::XML::Element* root = document->documentElement();
    EXPECT_EQ(ChildText(root, "Value"), "Diag\\Test");
    EXPECT_EQ(ChildText(root, "Time"), "1234567890123");
    // Stops the test here if the part is missing, since ChildText dereferences the element it is
    // given.
    ASSERT_NE(root->getChildElement("RoleStart"), nullptr);
    EXPECT_EQ(ChildText(root->getChildElement("RoleStart"), "Description"), "d1");
    EXPECT_EQ(root->getChildElement("RoleEnd"), nullptr);
}

TEST(XmlTrace, CellParametersAreEscapedAttributes)
{
    CSmartPtr<XMLTraceGen::CCell> good = XMLTraceGen::CCell::CreateInstance();
    good->SetId(-3);
    // The first text becomes an attribute, where a raw quote would end the value; the second
    // becomes element content, where a raw < would open a tag. Parsing must return both unchanged,
    // including the line break.
    good->AddParam(L"Re\"sult", L"x<y \"q\"\n");
    auto document = Parse(Serialise(*good));
    Poco::XML::Element* param = document->documentElement()->getChildElement("Param");
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->getAttribute("Name"), "Re\"sult");
    EXPECT_EQ(param->innerText(), "x<y \"q\"\n");
    EXPECT_EQ(ChildText(document->documentElement(), "Id"), "-3");
}

} // namespace
