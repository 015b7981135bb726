// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: compiled XPath expressions kept by their text, so an expression
// a host asks for again is not parsed again. Holds at most a fixed number;
// the one used longest ago goes first.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

struct _xmlXPathCompExpr;
struct _xmlXPathContext;
struct _xmlXPathObject;

namespace velcore {

class XPathExpressionCache
{
public:
    explicit XPathExpressionCache(std::size_t capacity = 128);
    ~XPathExpressionCache();
    XPathExpressionCache(const XPathExpressionCache&) = delete;
    XPathExpressionCache& operator=(const XPathExpressionCache&) = delete;

    // The value of xpath in context, as xmlXPathEvalExpression gives it:
    // null when the expression does not compile or fails to evaluate, with
    // the context's error callback (or, without one, libxml2's last error)
    // told why. The caller frees the result.
    _xmlXPathObject* Evaluate(const std::string& xpath, _xmlXPathContext* context);

private:
    // Most recently used first.
    using Entries = std::list<std::pair<std::string, _xmlXPathCompExpr*>>;

    _xmlXPathCompExpr* Compiled(const std::string& xpath, _xmlXPathContext* context);

    std::size_t m_uiCapacity;
    Entries m_lEntries;
    std::unordered_map<std::string, Entries::iterator> m_mIndex;
};

} // namespace velcore
