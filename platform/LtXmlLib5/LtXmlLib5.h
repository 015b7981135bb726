// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <LtXmlLib5/CSmartPtr.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

// The XML runtime under the trace classes: reference-counted objects that
// serialise themselves to well-formed UTF-8 XML. Every value is escaped; a
// value holding a character that XML 1.0 forbids makes serialisation throw
// CLtException.
namespace LtXmlLib5 {

enum XmlEncoding { XmlEncoding_Unknown = 0, XmlEncoding_UTF8 = 1 };
enum EOLType { EOLType_CRLF = 0, EOLType_LF = 1 };
enum CompressionType { CompressionType_None = 0 };

// Turns off the comment that otherwise opens every serialised text.
VELPLATFORM_API void NoBanner();
VELPLATFORM_API bool IsBannerEnabled();

class VELPLATFORM_API CLtException : public std::exception
{
public:
    explicit CLtException(const std::wstring& message);
    const std::wstring& GetFullMessage() const { return m_sMessage; }
    const char* what() const noexcept override { return m_sNarrow.c_str(); }

private:
    std::wstring m_sMessage;
    std::string m_sNarrow;
};

class VELPLATFORM_API CXmlSerializationContext
{
public:
    static CXmlSerializationContext m_defaultContext;
};

// Serialised bytes.
class VELPLATFORM_API CBinaryData
{
public:
    CBinaryData() = default;
    explicit CBinaryData(std::string bytes) : m_sBytes(std::move(bytes)) {}
    const unsigned char* GetData() const { return reinterpret_cast<const unsigned char*>(m_sBytes.data()); }
    std::size_t GetLength() const { return m_sBytes.size(); }

private:
    std::string m_sBytes;
};

// An element being written: a name, attributes, text and children, all kept
// as wide strings until serialisation.
struct VELPLATFORM_API CXmlNode
{
    std::wstring m_sName;
    std::vector<std::pair<std::wstring, std::wstring>> m_vAttributes;
    std::wstring m_sText;
    std::vector<CXmlNode> m_vChildren;

    CXmlNode& AddChild(const std::wstring& name, const std::wstring& text = std::wstring());
};

class VELPLATFORM_API CXmlObjectBase
{
public:
    void AddRef() { ++m_iRefCount; }
    void Release()
    {
        if (--m_iRefCount == 0)
            delete this;
    }

    // The object as XML text. bIncludeDocHeader adds the XML declaration;
    // bFormat indents children, one per line. Throws CLtException for a
    // character that XML 1.0 forbids, or an encoding other than UTF-8.
    CBinaryData ToXmlStream(bool bIncludeDocHeader, bool bFormat, XmlEncoding encoding, EOLType eol,
                            const CXmlSerializationContext& context, CompressionType compression) const;

protected:
    CXmlObjectBase() = default;
    CXmlObjectBase(const CXmlObjectBase&) : m_iRefCount(0) {}
    CXmlObjectBase& operator=(const CXmlObjectBase&) { return *this; }
    virtual ~CXmlObjectBase() = default;

    // Builds the element tree of the object.
    virtual CXmlNode ToNode() const = 0;

private:
    std::atomic<int> m_iRefCount{0};
};

} // namespace LtXmlLib5
