// SPDX-License-Identifier: BSL-1.0
#include "TraceXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sstream>

namespace velcore_test {

// Parses a string into a libxml2 tree once and answers queries from it. The constructor hands the
// tree to a Document, whose destructor frees it, so the tree lives as long as the TraceXml that
// owns it. The queries go through WellFormed first and return copies, or an empty result when
// there is no root element. A moved-from TraceXml holds no Document, so it may only be assigned to
// or destroyed.
struct TraceXml::Document
{
    xmlDocPtr m_pDoc = nullptr;
    ~Document()
    {
        if (m_pDoc)
            xmlFreeDoc(m_pDoc);
    }
};

namespace {

// Looks one level down and returns the first match; later siblings of the same name are out of
// reach. A null parent gives null.
xmlNodePtr Child(xmlNodePtr parent, const std::string& name)
{
    for (xmlNodePtr node = parent ? parent->children : nullptr; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name))
            return node;
    return nullptr;
}

} // namespace

TraceXml::TraceXml(const std::string& xml) : m_pDocument(std::make_unique<Document>())
{
    m_pDocument->m_pDoc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "record.xml", "UTF-8",
                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

// Defaulted here and not in the header because unique_ptr can only delete Document where the type
// is complete.
TraceXml::~TraceXml() = default;
TraceXml::TraceXml(TraceXml&&) noexcept = default;
TraceXml& TraceXml::operator=(TraceXml&&) noexcept = default;

bool TraceXml::WellFormed() const
{
    return m_pDocument->m_pDoc != nullptr && xmlDocGetRootElement(m_pDocument->m_pDoc) != nullptr;
}

std::string TraceXml::RootName() const
{
    if (!WellFormed())
        return std::string();
    return reinterpret_cast<const char*>(xmlDocGetRootElement(m_pDocument->m_pDoc)->name);
}

std::vector<std::string> TraceXml::ChildNames() const
{
    std::vector<std::string> names;
    if (!WellFormed())
        return names;
    for (xmlNodePtr node = xmlDocGetRootElement(m_pDocument->m_pDoc)->children; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE)
            names.emplace_back(reinterpret_cast<const char*>(node->name));
    return names;
}

std::optional<std::string> TraceXml::Text(const std::string& path) const
{
    if (!WellFormed())
        return std::nullopt;
    xmlNodePtr node = xmlDocGetRootElement(m_pDocument->m_pDoc);
    std::istringstream parts(path);
    std::string part;
    // Each part goes one level deeper: "RoleStart/Description" takes two steps from the root. An
    // empty path takes none and gives the root's own text; an empty part, as in "a//b", matches no
    // element.
    while (node && std::getline(parts, part, '/'))
        node = Child(node, part);
    if (!node)
        return std::nullopt;
    // libxml2 allocates this string, joining the text of all descendants, so it is copied before
    // xmlFree releases it.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

} // namespace velcore_test
