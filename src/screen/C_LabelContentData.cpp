// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_LabelContentData.h>

#include <utility>

namespace
{
// Keeps two strings of a label and an optional text format, which is held by pointer and owned.
// Copies clone the format through CopyOf, so two labels never share one and each destructor
// deletes its own. The format getter returns null as long as none was set or copied in.
C_TextFormatData* CopyOf(const C_TextFormatData* format)
{
    return format ? new C_TextFormatData(*format) : nullptr;
}
} // namespace

C_LabelContentData::C_LabelContentData() : m_pTextFormat(nullptr) {}

C_LabelContentData::C_LabelContentData(const std::string& thesauRequest, const std::string& imageName)
    : m_sImageName(imageName), m_sThesauRequest(thesauRequest), m_pTextFormat(nullptr)
{
}

C_LabelContentData::C_LabelContentData(const C_LabelContentData& other)
    : m_sImageName(other.m_sImageName),
      m_sThesauRequest(other.m_sThesauRequest),
      m_pTextFormat(CopyOf(other.m_pTextFormat))
{
}

C_LabelContentData& C_LabelContentData::operator=(const C_LabelContentData& other)
{
    if (this != &other)
    {
        // Cloned before any member changes: if the allocation throws, this label still has its
        // old, valid format.
        C_TextFormatData* format = CopyOf(other.m_pTextFormat);
        m_sImageName = other.m_sImageName;
        m_sThesauRequest = other.m_sThesauRequest;
        delete m_pTextFormat;
        m_pTextFormat = format;
    }
    return *this;
}

C_LabelContentData::~C_LabelContentData()
{
    delete m_pTextFormat;
}

const std::string& C_LabelContentData::GetImageName() const
{
    return m_sImageName;
}

void C_LabelContentData::SetImageName(const std::string& imageName)
{
    m_sImageName = imageName;
}

const std::string& C_LabelContentData::GetThesauRequest() const
{
    return m_sThesauRequest;
}

void C_LabelContentData::SetThesauRequest(const std::string& thesauRequest)
{
    m_sThesauRequest = thesauRequest;
}

const C_TextFormatData* C_LabelContentData::GetTextFormatData() const
{
    return m_pTextFormat;
}

void C_LabelContentData::SetTextFormatData(const C_TextFormatData& format)
{
    // Copying before deleting also covers a format argument that refers to the object already held
    // here.
    C_TextFormatData* copy = new C_TextFormatData(format);
    delete m_pTextFormat;
    m_pTextFormat = copy;
}

// The text format does not count: a label with nothing but a format is empty.
bool C_LabelContentData::empty() const
{
    return m_sImageName.empty() && m_sThesauRequest.empty();
}

// Leaves the text format in place; the result is true in every case.
bool C_LabelContentData::clear()
{
    m_sImageName.clear();
    m_sThesauRequest.clear();
    return true;
}
