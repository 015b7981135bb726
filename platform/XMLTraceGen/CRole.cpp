// SPDX-License-Identifier: BSL-1.0
#include <XMLTraceGen/CRole.h>

namespace XMLTraceGen {

// Creates role records and their start and end parts, and joins them: ToNode takes the role's own
// node from the base class and nests the parts beneath it.
CSmartPtr<CRoleStart> CRoleStart::CreateInstance()
{
    return CSmartPtr<CRoleStart>(new CRoleStart());
}

CSmartPtr<CRoleEnd> CRoleEnd::CreateInstance()
{
    return CSmartPtr<CRoleEnd>(new CRoleEnd());
}

CSmartPtr<CRole> CRole::CreateInstance()
{
    return CSmartPtr<CRole>(new CRole());
}

LtXmlLib5::CXmlNode CRole::ToNode() const
{
    LtXmlLib5::CXmlNode node = CTraceRecord::ToNode();
    // An unset part is left out; when both are set, the start precedes the end.
    if (m_pStart)
        node.m_vChildren.push_back(m_pStart->ToNode());
    if (m_pEnd)
        node.m_vChildren.push_back(m_pEnd->ToNode());
    return node;
}

} // namespace XMLTraceGen
