// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: the location paths that configurations use, answered by a walk
// of libxml2's tree instead of libxml2's XPath evaluation, which compiles
// the expression and builds an object for every node its predicates test.
//
// The walk takes an absolute path of child steps, each an element name
// without prefix, "*" or "text()", each with any of the predicates
// [@name='literal'] (or "literal"), [n] and [last()], and optionally a last
// step @name; blanks where XPath allows them. It declines every other
// expression, and every one whose answer it could not give exactly as
// libxml2's evaluation gives it (an attribute compared in a predicate whose
// value holds an entity reference, a path that libxml2's limits would stop),
// so that libxml2 evaluates those and its answers and messages stay.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace velcore {

class XPathDirectPath
{
public:
    XPathDirectPath() = default;
    XPathDirectPath(const XPathDirectPath&) = delete;
    XPathDirectPath& operator=(const XPathDirectPath&) = delete;

    // The nodes that xpath selects in document, in document order, as
    // libxml2's evaluation of it in a new XPath context of the document
    // selects them; valid until the next call. Null when the walk declines
    // xpath.
    const std::vector<_xmlNode*>* Select(const std::string& xpath, _xmlDoc& document);

private:
    enum class Test
    {
        Element,    // a name, no namespace
        AnyElement, // *
        Text,       // text(): text and CDATA nodes
        Attribute,  // @name, the last step
    };
    enum class Filter
    {
        AttributeEquals, // [@name='literal']
        Position,        // [n]
        Last,            // [last()]
    };
    struct Predicate
    {
        Filter filter;
        std::string_view name;
        std::string_view literal;
        std::size_t position;
    };
    struct Step
    {
        Test test;
        std::string_view name;
        std::size_t firstPredicate;
        std::size_t predicateCount;
    };
    class Reader;

    bool Parse(const std::string& xpath);
    bool ParseStep(Reader& reader);
    bool ParsePredicate(Reader& reader);
    bool Walk(_xmlDoc& document);
    // Appends to m_vNext the nodes that step selects from context; false
    // when the walk cannot tell them exactly.
    bool Collect(const Step& step, _xmlNode& context);
    // Keeps of m_vNext from begin on the nodes that predicate lets through.
    bool Narrow(const Predicate& predicate, std::size_t begin);

    // The parsed path; the names and literals point into the expression.
    std::vector<Step> m_vSteps;
    std::vector<Predicate> m_vPredicates;
    // The nodes of the current step and the next, kept for their capacity.
    std::vector<_xmlNode*> m_vNodes;
    std::vector<_xmlNode*> m_vNext;
};

} // namespace velcore
