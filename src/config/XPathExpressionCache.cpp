// SPDX-License-Identifier: BSL-1.0
#include "config/XPathExpressionCache.h"

#include <libxml/xpath.h>

namespace velcore {

// Caches compiled libxml2 expressions by their text, so that repeated evaluations skip
// compilation. The list owns them, most recently used first, and the index points into it.
// Capacity 0 becomes 1, since an entry just added must survive the eviction that follows.
XPathExpressionCache::XPathExpressionCache(std::size_t capacity) : m_uiCapacity(capacity ? capacity : 1) {}

XPathExpressionCache::~XPathExpressionCache()
{
    for (auto& entry : m_lEntries)
        xmlXPathFreeCompExpr(entry.second);
}

_xmlXPathCompExpr* XPathExpressionCache::Compiled(const std::string& xpath, _xmlXPathContext* context)
{
    const auto found = m_mIndex.find(xpath);
    if (found != m_mIndex.end())
    {
        // Splicing relinks the node without copying it, so the iterator held by the index stays
        // valid.
        m_lEntries.splice(m_lEntries.begin(), m_lEntries, found->second);
        return found->second->second;
    }
    // Compiled for the context, so that a syntax error goes to the
    // context's error callback; the expression itself holds nothing of
    // the context and serves any other.
    xmlXPathCompExpr* compiled = xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(xpath.c_str()));
    if (!compiled)
        return nullptr;
    try
    {
        m_lEntries.emplace_front(xpath, compiled);
        try
        {
            m_mIndex.emplace(xpath, m_lEntries.begin());
        }
        catch (...)
        {
            // Only the list entry goes here; the outer handler frees the expression, once.
            m_lEntries.pop_front();
            throw;
        }
    }
    catch (...)
    {
        xmlXPathFreeCompExpr(compiled);
        return nullptr;
    }
    // With capacity 2, adding A and B, using A and then adding C evicts B.
    if (m_lEntries.size() > m_uiCapacity)
    {
        xmlXPathFreeCompExpr(m_lEntries.back().second);
        // The key is read from the list entry, so this must come before pop_back.
        m_mIndex.erase(m_lEntries.back().first);
        m_lEntries.pop_back();
    }
    return compiled;
}

_xmlXPathObject* XPathExpressionCache::Evaluate(const std::string& xpath, _xmlXPathContext* context)
{
    xmlXPathCompExpr* compiled = Compiled(xpath, context);
    // Null means a failed compilation or evaluation; a result object is the caller's to free.
    return compiled ? xmlXPathCompiledEval(compiled, context) : nullptr;
}

} // namespace velcore
