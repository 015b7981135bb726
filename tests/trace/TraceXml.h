// SPDX-License-Identifier: BSL-1.0
#pragma once
// A trace record parsed with libxml2, for tests that check what the library
// wrote: the root element and the texts of its child elements.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velcore_test {

class TraceXml
{
public:
    // Parses xml; WellFormed() tells whether that succeeded.
    explicit TraceXml(const std::string& xml);
    ~TraceXml();
    TraceXml(TraceXml&&) noexcept;
    TraceXml& operator=(TraceXml&&) noexcept;

    bool WellFormed() const;
    std::string RootName() const;
    // Names of the root's child elements, in document order.
    std::vector<std::string> ChildNames() const;
    // Text of the element at a path of child names below the root
    // ("RoleStart/Description"); nullopt when there is no such element.
    std::optional<std::string> Text(const std::string& path) const;

private:
    struct Document;
    std::unique_ptr<Document> m_pDocument;
};

} // namespace velcore_test
