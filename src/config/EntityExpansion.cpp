// SPDX-License-Identifier: BSL-1.0
#include "config/EntityExpansion.h"

#include <libxml/entities.h>
#include <libxml/tree.h>

#include <unordered_map>

namespace velcore {

namespace {

// Adds up the expanded text of node lists, remembering each entity's
// expanded size, so that an entity referenced many times is walked once.
class ExpandedTextCounter
{
public:
    explicit ExpandedTextCounter(std::uint64_t limit) : m_uiLimit(limit) {}

    // The expanded size of the list that starts at first, with the
    // attributes of its elements; above m_uiLimit, any value above it.
    std::uint64_t Measure(const xmlNode* first)
    {
        std::uint64_t total = 0;
        for (const xmlNode* node = first; node && total <= m_uiLimit; node = node->next)
            total = Add(total, MeasureNode(*node));
        return total;
    }

private:
    std::uint64_t Add(std::uint64_t a, std::uint64_t b) const
    {
        return a > m_uiLimit || b > m_uiLimit ? m_uiLimit + 1 : a + b;
    }

    std::uint64_t MeasureNode(const xmlNode& node)
    {
        switch (node.type)
        {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            return node.content ? xmlStrlen(node.content) : 0;
        case XML_ENTITY_REF_NODE:
            return MeasureEntity(node);
        case XML_ELEMENT_NODE:
        {
            std::uint64_t size = 0;
            for (const xmlAttr* attribute = node.properties; attribute && size <= m_uiLimit;
                 attribute = attribute->next)
                size = Add(size, Measure(attribute->children));
            return Add(size, Measure(node.children));
        }
        default:
            // The document type and its declarations are counted where
            // they are referenced.
            return 0;
        }
    }

    std::uint64_t MeasureEntity(const xmlNode& reference)
    {
        const xmlEntity* entity = reinterpret_cast<const xmlEntity*>(reference.children);
        if (!entity || entity->type != XML_ENTITY_DECL)
            entity = xmlGetDocEntity(reference.doc, reference.name);
        if (!entity)
            return 0;
        const auto known = m_mSizes.find(entity);
        if (known != m_mSizes.end())
            return known->second;
        // An entity met again inside its own expansion never ends.
        m_mSizes[entity] = m_uiLimit + 1;
        std::uint64_t size = 0;
        if (entity->children)
            size = Measure(entity->children);
        else if (entity->content)
            size = static_cast<std::uint64_t>(xmlStrlen(entity->content));
        m_mSizes[entity] = size;
        return size;
    }

    std::uint64_t m_uiLimit;
    std::unordered_map<const xmlEntity*, std::uint64_t> m_mSizes;
};

} // namespace

bool ExpandedTextWithin(const xmlDoc& document, std::uint64_t limit)
{
    ExpandedTextCounter counter(limit);
    return counter.Measure(document.children) <= limit;
}

} // namespace velcore
