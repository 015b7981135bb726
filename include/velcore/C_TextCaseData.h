// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The letter case attribute of a text format, stored exactly as given; its
/// vocabulary is the display layer's.
/// \ingroup screen
class VELCORE_API C_TextCaseData
{
public:
    /// An empty text as the letter case.
    C_TextCaseData();
    /// Holds the letter case given, unchanged.
    explicit C_TextCaseData(const std::string& textCase);
    /// Copies the letter case.
    C_TextCaseData(const C_TextCaseData& other);
    /// Copies the letter case.
    C_TextCaseData& operator=(const C_TextCaseData& other);
    virtual ~C_TextCaseData();

    /// The letter case, as it was given.
    const std::string& GetTextCase() const;
    /// Replaces the letter case.
    void SetTextCase(std::string textCase);

private:
    std::string m_sTextCase;
};
