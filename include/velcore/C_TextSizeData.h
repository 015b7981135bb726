#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The size attribute of a text format, stored exactly as given; its
/// vocabulary is the display layer's.
class VELCORE_API C_TextSizeData
{
public:
    C_TextSizeData();
    explicit C_TextSizeData(const std::string& size);
    C_TextSizeData(const C_TextSizeData& other);
    C_TextSizeData& operator=(const C_TextSizeData& other);
    virtual ~C_TextSizeData();

    const std::string& GetSize() const;
    void SetSize(const std::string& size);

private:
    std::string m_sSize;
};
