// SPDX-License-Identifier: BSL-1.0
#pragma once
// Builds element trees of either family the way a document reader does:
// nodes made with new, strings set, sons and brothers linked directly.
#include <velcore/SgmlElement.h>
#include <velcore/SgmlString.h>
#include <velcore/XMLElement.h>
#include <velcore/XMLElementString.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace velcore_test {

// No element or string of either family is alive, and the heaps of the
// classes that made them are gone with their last object.
inline void ExpectNoElementLeft()
{
    EXPECT_EQ(SgmlElement::GetLiveCount(), 0);
    EXPECT_EQ(SgmlString::GetLiveCount(), 0);
    EXPECT_EQ(XMLElement::GetLiveCount(), 0);
    EXPECT_EQ(XMLElementString::GetLiveCount(), 0);
    EXPECT_EQ(SgmlElement::GetHeap(), nullptr);
    EXPECT_EQ(XMLElementString::GetHeap(), nullptr);
}

// Links son after the existing sons of father; returns son.
inline Element* AddSon(Element* father, Element* son)
{
    Element** link = &father->m_pSon;
    while (*link)
        link = &(*link)->m_pBrother;
    *link = son;
    return son;
}

class SgmlFamily
{
public:
    using ElementType = SgmlElement;
    using StringType = SgmlString;

    SgmlElement* Node(const std::string& name)
    {
        const std::string& text = Keep(name);
        return new SgmlElement(text.data(), static_cast<long>(text.size()));
    }
    void SetAttribute(Element* element, const std::string& text)
    {
        const std::string& kept = Keep(text);
        static_cast<SgmlElement*>(element)->SetAttribut(kept.data(), static_cast<long>(kept.size()));
    }
    void SetContent(Element* element, const std::string& text)
    {
        const std::string& kept = Keep(text);
        static_cast<SgmlElement*>(element)->SetContent(kept.data(), static_cast<long>(kept.size()));
    }
    // What a host does to change a copy's own attribute or content: the
    // class's setters, which leave a shared string to the copies.
    void ChangeAttributeOfCopy(Element* element, const std::string& text) { SetAttribute(element, text); }
    void ChangeContentOfCopy(Element* element, const std::string& text) { SetContent(element, text); }

private:
    // The reader's buffer: outlives the trees of a test.
    const std::string& Keep(const std::string& text)
    {
        m_texts.push_back(text);
        return m_texts.back();
    }
    std::deque<std::string> m_texts;
};

class XmlFamily
{
public:
    using ElementType = XMLElement;
    using StringType = XMLElementString;

    XMLElement* Node(const std::string& name) { return new XMLElement(name); }
    void SetAttribute(Element* element, const std::string& text)
    {
        delete element->m_pAttribut;
        element->m_pAttribut = new XMLElementString(text);
    }
    void SetContent(Element* element, const std::string& text)
    {
        delete element->m_pContent;
        element->m_pContent = new XMLElementString(text);
    }
    // The XML family has no setters: the builder writes the field, leaving
    // the string the copy shared to the others.
    void ChangeAttributeOfCopy(Element* element, const std::string& text)
    {
        element->m_pAttribut = new XMLElementString(text);
    }
    void ChangeContentOfCopy(Element* element, const std::string& text)
    {
        element->m_pContent = new XMLElementString(text);
    }
};

} // namespace velcore_test
