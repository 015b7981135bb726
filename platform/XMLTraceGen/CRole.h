// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <XMLTraceGen/CRoleEnd.h>
#include <XMLTraceGen/CRoleStart.h>

namespace XMLTraceGen {

// A role record: the role path of a session, when it started or ended, with
// its start or end part.
class VELPLATFORM_API CRole : public CTraceRecord
{
public:
    static CSmartPtr<CRole> CreateInstance();

    void SetSession(const std::wstring& value) { SetField(L"Session", value); }
    void SetTime(std::uint64_t value) { SetField(L"Time", value); }
    void SetValue(const std::wstring& value) { SetField(L"Value", value); }
    // The role keeps a reference to the part it is given.
    void SetRoleStart(CRoleStart* start) { m_pStart = start; }
    void SetRoleEnd(CRoleEnd* end) { m_pEnd = end; }

protected:
    LtXmlLib5::CXmlNode ToNode() const override;

private:
    CRole() : CTraceRecord(L"Role", {L"Session", L"Time", L"Value"}) {}

    CSmartPtr<CRoleStart> m_pStart;
    CSmartPtr<CRoleEnd> m_pEnd;
};

} // namespace XMLTraceGen
