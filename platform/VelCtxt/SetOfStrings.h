#pragma once
#include <VelPlatformExport.h>

#include <cstddef>
#include <string>
#include <vector>

// An ordered list of text lines.
class VELPLATFORM_API SetOfStrings
{
public:
    SetOfStrings& operator+=(const std::string& line)
    {
        m_vLines.push_back(line);
        return *this;
    }
    std::size_t GetCount() const { return m_vLines.size(); }
    const std::string& operator[](std::size_t index) const { return m_vLines.at(index); }
    const std::vector<std::string>& GetLines() const { return m_vLines; }

private:
    std::vector<std::string> m_vLines;
};
