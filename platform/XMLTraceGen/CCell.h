// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <XMLTraceGen/CTraceRecord.h>

namespace XMLTraceGen {

// The record of one executed flowchart cell. Concrete cells add their own
// data as named parameters.
class VELPLATFORM_API CCell : public CTraceRecord
{
public:
    static CSmartPtr<CCell> CreateInstance();

    void SetFile(const std::wstring& value) { SetField(L"File", value); }
    void SetSession(const std::wstring& value) { SetField(L"Session", value); }
    void SetId(long value) { SetField(L"Id", value); }
    void SetPosc(long value) { SetField(L"Posc", value); }
    void SetPosl(long value) { SetField(L"Posl", value); }
    void SetTime(std::uint64_t value) { SetField(L"Time", value); }
    // Adds <Param Name="name">value</Param>.
    void AddParam(const std::wstring& name, const std::wstring& value);

protected:
    LtXmlLib5::CXmlNode ToNode() const override;

private:
    CCell() : CTraceRecord(L"Cell", {L"File", L"Session", L"Id", L"Posc", L"Posl", L"Time"}) {}

    std::vector<std::pair<std::wstring, std::wstring>> m_vParams;
};

} // namespace XMLTraceGen
