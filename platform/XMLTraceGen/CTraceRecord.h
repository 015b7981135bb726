// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <LtXmlLib5/LtXmlLib5.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace XMLTraceGen {

// Common base of the trace records: an element name and the fields that
// were set, each written as a child element of that name, in the record's
// fixed field order. A field that was never set is left out; a field set to
// an empty text is written as an empty element.
class VELPLATFORM_API CTraceRecord : public LtXmlLib5::CXmlObjectBase
{
public:
    // Whether the field was set, and its value.
    bool IsFieldSet(const std::wstring& field) const;
    std::wstring GetField(const std::wstring& field) const;

protected:
    CTraceRecord(std::wstring element, std::vector<std::wstring> fieldOrder);

    void SetField(const std::wstring& field, const std::wstring& value);
    void SetField(const std::wstring& field, std::uint64_t value);
    void SetField(const std::wstring& field, long value);

    // The record's element with its set fields; derived records add more.
    LtXmlLib5::CXmlNode ToNode() const override;

private:
    std::wstring m_sElement;
    std::vector<std::wstring> m_vFieldOrder;
    std::vector<std::pair<std::wstring, std::wstring>> m_vFields;
};

} // namespace XMLTraceGen
