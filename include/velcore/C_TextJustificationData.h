// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// The justification attribute of a text format, stored exactly as given; its
/// vocabulary is the display layer's.
/// \ingroup screen
class VELCORE_API C_TextJustificationData
{
public:
    /// An empty text as the justification.
    C_TextJustificationData();
    /// Holds the justification given, unchanged.
    explicit C_TextJustificationData(const std::string& justification);
    /// Copies the justification.
    C_TextJustificationData(const C_TextJustificationData& other);
    /// Copies the justification.
    C_TextJustificationData& operator=(const C_TextJustificationData& other);
    virtual ~C_TextJustificationData();

    /// The justification, as it was given.
    const std::string& GetJustification() const;
    /// Replaces the justification.
    void SetJustification(const std::string& justification);

private:
    std::string m_sJustification;
};
