// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/Element.h>
#include <velcore/VelCoreExport.h>

#include <Poco/Mutex.h>

#include <cstddef>
#include <string>

/// A node of an XML element tree; its strings are XMLElementStrings. Where a
/// string cannot be allocated the field stays null, and every operation
/// copes with that.
///
/// Objects made with new come from the class's private heap.
/// \ingroup document
class VELCORE_API XMLElement : public Element
{
public:
    /// The markup is the text "EMPTY".
    XMLElement();
    /// The markup is name.
    explicit XMLElement(const std::string& name);
    /// Copies all six fields, sharing them with other (see Element).
    XMLElement(const XMLElement& other);
    /// Element's assignment, and the builder data: frees nothing.
    XMLElement& operator=(const XMLElement& other);
    /// As SgmlElement's: other's brother and son assigned to this element's,
    /// where both exist (Element's assignment each).
    void operator=(const Element& other);
    /// Destroys the attribute, the content, the following brothers (clearing
    /// each one's builder data first), the son and the markup, leaving to
    /// copies what they still hold.
    ~XMLElement() override;

    bool IsMarkupEqual(const char* name) const override;
    void Element2Str(SetOfStrings& lines, int level) const override;
    void Element2StrNode(SetOfStrings& lines, int level) const override;
    Element* SelectSon(const char* name) const override;

    /// Destroys node's son, and with it all of node's children, unless a copy
    /// of node still holds it; node's son is null afterwards. Does nothing
    /// for a null node.
    void DeleteElemNodeInSpace(Element* node);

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

    /// The tree builder's own data; the library copies it with the element
    /// and never reads it.
    void* m_pBuilderData;

private:
    static void* m_hElementHeap;
    static int m_iCount;
    static Poco::Mutex m_mutex;
};
