// SPDX-License-Identifier: BSL-1.0
#include <XMLTraceGen/CCell.h>

namespace XMLTraceGen {

// Builds a cell record with free-form parameters. AddParam stores pairs in call order without
// merging repeated names, and ToNode adds a Param child for each pair to the node made by the base
// class.
CSmartPtr<CCell> CCell::CreateInstance()
{
    return CSmartPtr<CCell>(new CCell());
}

void CCell::AddParam(const std::wstring& name, const std::wstring& value)
{
    m_vParams.emplace_back(name, value);
}

LtXmlLib5::CXmlNode CCell::ToNode() const
{
    LtXmlLib5::CXmlNode node = CTraceRecord::ToNode();
    for (const auto& param : m_vParams)
    {
        LtXmlLib5::CXmlNode& child = node.AddChild(L"Param", param.second);
        child.m_vAttributes.emplace_back(L"Name", param.first);
    }
    return node;
}

} // namespace XMLTraceGen
