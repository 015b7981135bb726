// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <XMLTraceGen/CTraceRecord.h>

namespace XMLTraceGen {

// The end part of a role record.
class VELPLATFORM_API CRoleEnd : public CTraceRecord
{
public:
    static CSmartPtr<CRoleEnd> CreateInstance();
    void SetStatus(const std::wstring& value) { SetField(L"Status", value); }

private:
    CRoleEnd() : CTraceRecord(L"RoleEnd", {L"Status"}) {}
    friend class CRole;
    using CTraceRecord::ToNode;
};

} // namespace XMLTraceGen
