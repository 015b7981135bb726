// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/ElementString.h>
#include <velcore/VelCoreExport.h>

#include <Poco/Mutex.h>

#include <cstddef>
#include <map>
#include <string>

/// A string of an XML element tree: its own text and a map from attribute
/// name to value, which the reader fills through GetMap(). Copies are deep.
///
/// Objects made with new come from the class's private heap.
/// \ingroup document
class VELCORE_API XMLElementString : public ElementString
{
public:
    /// An empty text and no attributes.
    XMLElementString();
    /// The text text and no attributes.
    explicit XMLElementString(const std::string& text);
    /// Copies the text and the attribute map.
    XMLElementString(const XMLElementString& other);
    /// Copies the text and the attribute map.
    void operator=(const XMLElementString& other);
    ~XMLElementString() override;

    /// The attribute's value parsed as int (thousands separator ","). A
    /// missing attribute or a value that is not a number is also written to
    /// the alert log and the default debug stream.
    VELX_STATUS RetrInt(const char* name, int& value) const override;
    /// As RetrInt, as a double (decimal point ".", thousands separator ",").
    VELX_STATUS RetrFloat(const char* name, double& value) const override;
    /// The attribute's value; an empty name gives the text.
    VELX_STATUS RetrString(const char* name, std::string& value) const override;
    /// The text.
    VELX_STATUS RetrBString(std::string& value) const override;

    /// True when the text equals s.
    bool operator==(const char* s) const;
    /// The attribute map, name to value, for the reader to fill.
    std::map<std::string, std::string>& GetMap();

    /// The private heap: zero-filled blocks; null (with a message on the
    /// default debug stream) when the heap gives none. The heap is made by
    /// the first allocation.
    static void* operator new(std::size_t size) noexcept;
    /// Gives the block back to the private heap, which is destroyed with the
    /// last object of the class; a failure is written to the default debug
    /// stream.
    static void operator delete(void* p) noexcept;
    /// Objects living on the private heap, and the heap (null while none).
    static int GetLiveCount();
    /// The class's private heap; null while no object lives on it.
    static void* GetHeap();

private:
    /// The text's own characters, not a copy: never released by the caller.
    char* GetString() const override;

    std::string m_sText;
    std::map<std::string, std::string> m_mAttributes;

    static void* m_hElementHeap;
    static int m_iCount;
    static Poco::Mutex m_mutex;
};
