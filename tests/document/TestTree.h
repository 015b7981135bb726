// SPDX-License-Identifier: BSL-1.0
#pragma once
// SGML element trees for the tag tests, linked as a document reader links
// them; the texts the slices point into live as long as the test process.
#include <velcore/SgmlElement.h>
#include <velcore/SgmlString.h>

#include <deque>
#include <string>

namespace velcore_test {

class TextElement : public SgmlElement
{
public:
    // A node named name; a null name leaves the markup null, as a failed
    // allocation does.
    explicit TextElement(const char* name) : SgmlElement(Keep(name), name ? Length(name) : 0)
    {
        if (!name)
        {
            delete m_pMarkup;
            m_pMarkup = nullptr;
        }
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

private:
    static const char* Keep(const char* name)
    {
        static std::deque<std::string> texts;
        texts.emplace_back(name ? name : "");
        return texts.back().c_str();
    }
    static long Length(const char* name) { return static_cast<long>(std::string(name).size()); }
};

} // namespace velcore_test
