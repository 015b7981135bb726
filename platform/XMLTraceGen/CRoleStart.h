// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <XMLTraceGen/CTraceRecord.h>

namespace XMLTraceGen {

// The start part of a role record.
class VELPLATFORM_API CRoleStart : public CTraceRecord
{
public:
    static CSmartPtr<CRoleStart> CreateInstance();
    void SetDescription(const std::wstring& value) { SetField(L"Description", value); }

private:
    CRoleStart() : CTraceRecord(L"RoleStart", {L"Description"}) {}
    friend class CRole;
    using CTraceRecord::ToNode;
};

} // namespace XMLTraceGen
