// SPDX-License-Identifier: BSL-1.0
#include "config/XPathDirectPath.h"

#include <libxml/tree.h>

namespace velcore {

namespace {

// Limits well inside libxml2's own (names of 50,000 bytes, 5,000 levels of
// nested evaluation, node sets of ten million nodes), which stop an
// evaluation with an error that the walk would not give.
const std::size_t kMaxLength = 1024;
const std::size_t kMaxSteps = 64;
const std::size_t kMaxPredicates = 16;
const std::size_t kMaxPositionDigits = 9;
const std::size_t kMaxNodes = 5000000;

// XPath's blanks, as libxml2 skips them.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The ASCII letters of names; a name holding any other letter is declined.
bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-';
}

// A byte that libxml2 takes into a literal: any but the control
// characters other than tab, line feed and carriage return.
bool IsLiteralByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 || byte == 0x9 || byte == 0xA || byte == 0xD;
}

// Whether the libxml2 string text is expected, byte for byte. expected
// holds no NUL, so the end of text stops the loop as a difference.
bool Equals(std::string_view expected, const xmlChar* text)
{
    if (!text)
        return false;
    for (const char c : expected)
        if (static_cast<char>(*text++) != c)
            return false;
    return *text == 0;
}

// Whether the name test @name selects attribute: libxml2 takes one without
// a namespace, or whose namespace has no prefix.
bool IsAttributeNamed(const xmlAttr& attribute, std::string_view name)
{
    return Equals(name, attribute.name) && (!attribute.ns || !attribute.ns->prefix);
}

// Whether node has an attribute that @name selects whose value is literal:
// 1 when it has, 0 when not, -1 when such an attribute's value is not one
// text (an entity reference in it: libxml2 compares those by rules of its
// own).
int AttributeEquals(const xmlNode& node, std::string_view name, std::string_view literal)
{
    if (node.type != XML_ELEMENT_NODE)
        return 0;
    for (const xmlAttr* attribute = node.properties; attribute; attribute = attribute->next)
    {
        if (!IsAttributeNamed(*attribute, name))
            continue;
        const xmlNode* value = attribute->children;
        if (value && (value->next || value->type != XML_TEXT_NODE))
            return -1;
        const xmlChar* text = value && value->content ? value->content : reinterpret_cast<const xmlChar*>("");
        if (Equals(literal, text))
            return 1;
    }
    return 0;
}

} // namespace

// Reads the expression from start to end; its end reads as '\0' (the
// expression holds none).
class XPathDirectPath::Reader
{
public:
    explicit Reader(const std::string& text) : m_pAt(text.data()), m_pEnd(text.data() + text.size()) {}

    bool AtEnd() const { return m_pAt == m_pEnd; }
    char Peek() const { return AtEnd() ? '\0' : *m_pAt; }

    bool Take(char c)
    {
        if (AtEnd() || *m_pAt != c)
            return false;
        ++m_pAt;
        return true;
    }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(*m_pAt))
            ++m_pAt;
    }

    // An NCName of ASCII characters; empty when none starts here.
    std::string_view Name()
    {
        const char* start = m_pAt;
        if (AtEnd() || !IsNameStart(*m_pAt))
            return {};
        while (!AtEnd() && IsNameChar(*m_pAt))
            ++m_pAt;
        return {start, static_cast<std::size_t>(m_pAt - start)};
    }

    // A literal in single or double quotes, without them.
    bool Literal(std::string_view& literal)
    {
        const char quote = Peek();
        if (quote != '\'' && quote != '"')
            return false;
        const char* start = ++m_pAt;
        while (!AtEnd() && *m_pAt != quote)
        {
            if (!IsLiteralByte(*m_pAt))
                return false;
            ++m_pAt;
        }
        if (AtEnd())
            return false;
        literal = {start, static_cast<std::size_t>(m_pAt - start)};
        ++m_pAt;
        return true;
    }

    // A whole number of at most kMaxPositionDigits digits.
    bool Number(std::size_t& value)
    {
        std::size_t digits = 0;
        value = 0;
        while (!AtEnd() && IsDigit(*m_pAt))
        {
            if (++digits > kMaxPositionDigits)
                return false;
            value = value * 10 + static_cast<std::size_t>(*m_pAt - '0');
            ++m_pAt;
        }
        return digits > 0;
    }

private:
    const char* m_pAt;
    const char* m_pEnd;
};

const std::vector<xmlNode*>* XPathDirectPath::Select(const std::string& xpath, xmlDoc& document)
{
    if (!Parse(xpath) || !Walk(document))
        return nullptr;
    return &m_vNodes;
}

bool XPathDirectPath::Parse(const std::string& xpath)
{
    m_vSteps.clear();
    m_vPredicates.clear();
    // libxml2 reads the expression up to its first NUL.
    if (xpath.size() > kMaxLength || xpath.find('\0') != std::string::npos)
        return false;
    Reader reader(xpath);
    reader.SkipBlanks();
    if (!reader.Take('/'))
        return false;
    reader.SkipBlanks();
    if (reader.AtEnd())
        return true; // "/": the document
    for (;;)
    {
        if (m_vSteps.size() == kMaxSteps || !ParseStep(reader))
            return false;
        reader.SkipBlanks();
        if (reader.AtEnd())
            return true;
        const Test last = m_vSteps.back().test;
        if (last == Test::Text || last == Test::Attribute || !reader.Take('/'))
            return false;
        reader.SkipBlanks();
    }
}

bool XPathDirectPath::ParseStep(Reader& reader)
{
    Step step{Test::Element, {}, m_vPredicates.size(), 0};
    if (reader.Take('@'))
    {
        reader.SkipBlanks();
        step.test = Test::Attribute;
        step.name = reader.Name();
        if (step.name.empty())
            return false;
        m_vSteps.push_back(step);
        return true;
    }
    if (reader.Take('*'))
        step.test = Test::AnyElement;
    else
    {
        step.name = reader.Name();
        if (step.name.empty())
            return false;
        reader.SkipBlanks();
        if (reader.Take('('))
        {
            reader.SkipBlanks();
            if (step.name != "text" || !reader.Take(')'))
                return false;
            step.test = Test::Text;
            step.name = {};
        }
    }
    for (;;)
    {
        reader.SkipBlanks();
        if (!reader.Take('['))
            break;
        if (step.predicateCount == kMaxPredicates || !ParsePredicate(reader))
            return false;
        ++step.predicateCount;
    }
    m_vSteps.push_back(step);
    return true;
}

bool XPathDirectPath::ParsePredicate(Reader& reader)
{
    Predicate predicate{Filter::Position, {}, {}, 0};
    reader.SkipBlanks();
    if (reader.Take('@'))
    {
        reader.SkipBlanks();
        predicate.filter = Filter::AttributeEquals;
        predicate.name = reader.Name();
        if (predicate.name.empty())
            return false;
        reader.SkipBlanks();
        if (!reader.Take('='))
            return false;
        reader.SkipBlanks();
        if (!reader.Literal(predicate.literal))
            return false;
    }
    else if (IsDigit(reader.Peek()))
    {
        if (!reader.Number(predicate.position) || predicate.position == 0)
            return false;
    }
    else
    {
        if (reader.Name() != "last")
            return false;
        reader.SkipBlanks();
        if (!reader.Take('('))
            return false;
        reader.SkipBlanks();
        if (!reader.Take(')'))
            return false;
        predicate.filter = Filter::Last;
    }
    reader.SkipBlanks();
    if (!reader.Take(']'))
        return false;
    m_vPredicates.push_back(predicate);
    return true;
}

bool XPathDirectPath::Walk(xmlDoc& document)
{
    m_vNodes.clear();
    m_vNodes.push_back(reinterpret_cast<xmlNode*>(&document));
    for (const Step& step : m_vSteps)
    {
        m_vNext.clear();
        for (xmlNode* context : m_vNodes)
            if (!Collect(step, *context) || m_vNext.size() > kMaxNodes)
                return false;
        m_vNodes.swap(m_vNext);
    }
    return true;
}

bool XPathDirectPath::Collect(const Step& step, xmlNode& context)
{
    // The contexts are the document and elements: every step before the
    // last selects elements.
    if (step.test == Test::Attribute)
    {
        if (context.type == XML_ELEMENT_NODE)
            for (xmlAttr* attribute = context.properties; attribute; attribute = attribute->next)
                if (IsAttributeNamed(*attribute, step.name))
                    m_vNext.push_back(reinterpret_cast<xmlNode*>(attribute));
        return true;
    }
    const Predicate* const first = m_vPredicates.data() + step.firstPredicate;
    const Predicate* const end = first + step.predicateCount;
    // Attribute tests before the first position test do not depend on
    // positions: they filter the children as they are met.
    const Predicate* positional = first;
    while (positional != end && positional->filter == Filter::AttributeEquals)
        ++positional;
    const std::size_t begin = m_vNext.size();
    for (xmlNode* child = context.children; child; child = child->next)
    {
        const bool matches = step.test == Test::Text
                                 ? child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE
                                 : child->type == XML_ELEMENT_NODE &&
                                       (step.test == Test::AnyElement || (!child->ns && Equals(step.name, child->name)));
        if (!matches)
            continue;
        bool kept = true;
        for (const Predicate* predicate = first; predicate != positional && kept; ++predicate)
        {
            const int equal = AttributeEquals(*child, predicate->name, predicate->literal);
            if (equal < 0)
                return false;
            kept = equal > 0;
        }
        if (kept)
            m_vNext.push_back(child);
    }
    for (const Predicate* predicate = positional; predicate != end; ++predicate)
        if (!Narrow(*predicate, begin))
            return false;
    return true;
}

bool XPathDirectPath::Narrow(const Predicate& predicate, std::size_t begin)
{
    const std::size_t count = m_vNext.size() - begin;
    switch (predicate.filter)
    {
    case Filter::Position:
        if (predicate.position <= count)
        {
            m_vNext[begin] = m_vNext[begin + predicate.position - 1];
            m_vNext.resize(begin + 1);
        }
        else
            m_vNext.resize(begin);
        return true;
    case Filter::Last:
        if (count > 0)
        {
            m_vNext[begin] = m_vNext.back();
            m_vNext.resize(begin + 1);
        }
        return true;
    case Filter::AttributeEquals:
    {
        std::size_t kept = begin;
        for (std::size_t i = begin; i < m_vNext.size(); ++i)
        {
            const int equal = AttributeEquals(*m_vNext[i], predicate.name, predicate.literal);
            if (equal < 0)
                return false;
            if (equal > 0)
                m_vNext[kept++] = m_vNext[i];
        }
        m_vNext.resize(kept);
        return true;
    }
    }
    return false;
}

} // namespace velcore
