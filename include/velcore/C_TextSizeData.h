// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The size attribute of a text format, stored exactly as given; its
/// vocabulary is the display layer's.
/// \ingroup screen
class VELCORE_API C_TextSizeData
{
public:
    /// An empty text as the size.
    C_TextSizeData();
    /// Holds the size given, unchanged.
    explicit C_TextSizeData(const std::string& size);
    /// Copies the size.
    C_TextSizeData(const C_TextSizeData& other);
    /// Copies the size.
    C_TextSizeData& operator=(const C_TextSizeData& other);
    virtual ~C_TextSizeData();

    /// The size, as it was given.
    const std::string& GetSize() const;
    /// Replaces the size.
    void SetSize(const std::string& size);

private:
    std::string m_sSize;
};
