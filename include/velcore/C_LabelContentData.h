// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_TextFormatData.h>

#include <string>

/// A label: an image name, a thesaurus request (the reference under which the
/// display layer finds the text) and an optional text format, which the label
/// owns as its own copy.
/// \ingroup screen
class VELCORE_API C_LabelContentData
{
public:
    /// Empty texts, no format.
    C_LabelContentData();
    /// Note the order: the thesaurus request comes first. No format.
    C_LabelContentData(const std::string& thesauRequest, const std::string& imageName);
    /// Copies both texts and gives the copy its own copy of other's format
    /// (none when other has none).
    C_LabelContentData(const C_LabelContentData& other);
    /// Copies both texts and replaces the format with a copy of other's, or
    /// with none; assigning a label to itself changes nothing.
    C_LabelContentData& operator=(const C_LabelContentData& other);
    /// Deletes the format.
    ~C_LabelContentData();

    /// The name of the label's image.
    const std::string& GetImageName() const;
    /// Replaces the image name.
    void SetImageName(const std::string& imageName);
    /// The reference under which the display layer finds the label's text,
    /// such as "@P11-ENGINE".
    const std::string& GetThesauRequest() const;
    /// Replaces the thesaurus request.
    void SetThesauRequest(const std::string& thesauRequest);

    /// The label's text format; null while it has none. The pointer stays
    /// valid until the format is replaced or the label destroyed.
    const C_TextFormatData* GetTextFormatData() const;
    /// Replaces the format with a copy of format.
    void SetTextFormatData(const C_TextFormatData& format);

    /// True when both texts are empty; the format is not considered.
    bool empty() const;
    /// Empties both texts, keeps the format; returns true.
    bool clear();

private:
    std::string m_sImageName;
    std::string m_sThesauRequest;
    C_TextFormatData* m_pTextFormat;
};
