#pragma once
// A minimal element tree for the tag tests: each node's markup is a plain
// text; nodes are linked as a tree builder links them.
#include <velcore/Element.h>

#include <VelCtxt/SetOfStrings.h>

#include <string>

namespace velcore_test {

class TextString : public ElementString
{
public:
    explicit TextString(std::string text) : m_sText(std::move(text)) {}
    VELX_STATUS RetrInt(const char*, int&) const override { return VELX_STATUS_FAILED; }
    VELX_STATUS RetrFloat(const char*, double&) const override { return VELX_STATUS_FAILED; }
    VELX_STATUS RetrString(const char*, std::string& value) const override { return RetrBString(value); }
    VELX_STATUS RetrBString(std::string& value) const override
    {
        value = m_sText;
        return VELX_STATUS_OK;
    }

private:
    char* GetString() const override { return const_cast<char*>(m_sText.c_str()); }
    std::string m_sText;
};

class TextElement : public Element
{
public:
    // A node named name; a null name leaves the markup null.
    explicit TextElement(const char* name)
    {
        if (name)
            m_pMarkup = new TextString(name);
    }
    ~TextElement() override
    {
        delete m_pSon;
        delete m_pBrother;
        delete m_pMarkup;
    }
    // Appends a son after the existing ones; returns it.
    TextElement* Add(const char* name)
    {
        auto* son = new TextElement(name);
        Element** link = &m_pSon;
        while (*link)
            link = &(*link)->m_pBrother;
        *link = son;
        return son;
    }
    bool IsMarkupEqual(const char*) const override { return false; }
    void Element2Str(SetOfStrings&, int) const override {}
    void Element2StrNode(SetOfStrings&, int) const override {}
    Element* SelectSon(const char*) const override { return nullptr; }
};

} // namespace velcore_test
