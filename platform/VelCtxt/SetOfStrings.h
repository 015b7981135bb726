// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <cstddef>
#include <string>
#include <vector>

/// An ordered list of text lines, such as the listing of an element tree.
/// \ingroup platform
class VELPLATFORM_API SetOfStrings
{
public:
    /// Appends line.
    SetOfStrings& operator+=(const std::string& line)
    {
        m_vLines.push_back(line);
        return *this;
    }
    /// The number of lines.
    std::size_t GetCount() const { return m_vLines.size(); }
    /// The line at index, from 0; throws std::out_of_range beyond the last.
    const std::string& operator[](std::size_t index) const { return m_vLines.at(index); }
    /// All lines, in order.
    const std::vector<std::string>& GetLines() const { return m_vLines; }

private:
    std::vector<std::string> m_vLines;
};
