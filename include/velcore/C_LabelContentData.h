#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_TextFormatData.h>

#include <string>

/// A label: an image name, a thesaurus request (the reference under which the
/// display layer finds the text) and an optional text format, which the label
/// owns as its own copy.
class VELCORE_API C_LabelContentData
{
public:
    C_LabelContentData();
    /// Note the order: the thesaurus request comes first.
    C_LabelContentData(const std::string& thesauRequest, const std::string& imageName);
    C_LabelContentData(const C_LabelContentData& other);
    C_LabelContentData& operator=(const C_LabelContentData& other);
    ~C_LabelContentData();

    const std::string& GetImageName() const;
    void SetImageName(const std::string& imageName);
    const std::string& GetThesauRequest() const;
    void SetThesauRequest(const std::string& thesauRequest);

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
