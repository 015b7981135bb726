// SPDX-License-Identifier: BSL-1.0
#include <XMLTraceGen/CTraceRecord.h>

#include <algorithm>

namespace XMLTraceGen {

// Keeps the record's fields as name and value pairs and builds the XML element from them on
// request. The setters all end in the text overload, which replaces an existing pair, so a name
// occurs at most once and a linear search finds its one value. ToNode reads the pairs without
// changing them.
CTraceRecord::CTraceRecord(std::wstring element, std::vector<std::wstring> fieldOrder)
    : m_sElement(std::move(element)), m_vFieldOrder(std::move(fieldOrder))
{
}

bool CTraceRecord::IsFieldSet(const std::wstring& field) const
{
    return std::any_of(m_vFields.begin(), m_vFields.end(), [&](const auto& f) { return f.first == field; });
}

std::wstring CTraceRecord::GetField(const std::wstring& field) const
{
    for (const auto& f : m_vFields)
        if (f.first == field)
            return f.second;
    // An unset field and one set to empty text both read as empty here; IsFieldSet tells them
    // apart.
    return std::wstring();
}

void CTraceRecord::SetField(const std::wstring& field, const std::wstring& value)
{
    for (auto& f : m_vFields)
        if (f.first == field)
        {
            // The pair keeps its place, so setting a field again does not move it in the output.
            f.second = value;
            return;
        }
    m_vFields.emplace_back(field, value);
}

void CTraceRecord::SetField(const std::wstring& field, std::uint64_t value)
{
    SetField(field, std::to_wstring(value));
}

void CTraceRecord::SetField(const std::wstring& field, long value)
{
    SetField(field, std::to_wstring(value));
}

LtXmlLib5::CXmlNode CTraceRecord::ToNode() const
{
    LtXmlLib5::CXmlNode node{m_sElement, {}, {}, {}};
    // The outer loop runs over the fixed order: with the order A, B and B set first, A is still
    // written first.
    for (const auto& name : m_vFieldOrder)
        for (const auto& f : m_vFields)
            if (f.first == name)
                node.AddChild(f.first, f.second);
    // Fields outside the fixed order (such as cell parameters) follow in the
    // order they were set.
    for (const auto& f : m_vFields)
        if (std::find(m_vFieldOrder.begin(), m_vFieldOrder.end(), f.first) == m_vFieldOrder.end())
            node.AddChild(f.first, f.second);
    return node;
}

} // namespace XMLTraceGen
