// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/Element.h>
#include <velcore/VelCoreExport.h>

#include <Poco/Mutex.h>

#include <cstddef>

/// A node of an SGML element tree; its strings are SgmlStrings, slices of
/// the reader's buffer. Where a string cannot be allocated the field stays
/// null, and every operation copes with that.
///
/// Objects made with new come from the class's private heap.
/// \ingroup document
class VELCORE_API SgmlElement : public Element
{
public:
    /// The markup is a slice over the constant text "EMPTY".
    SgmlElement();
    /// The markup is the slice (start, length).
    SgmlElement(const char* start, long length);
    /// Shares every string and node with other (see Element).
    SgmlElement(const SgmlElement& other);
    /// Element's assignment: copies other's five fields, freeing nothing.
    SgmlElement& operator=(const SgmlElement& other);
    /// Assigns other's brother to this element's brother, then other's son to
    /// this element's son (Element's assignment each), where both exist. This
    /// element's own fields stay; the nodes assigned to then share strings
    /// and nodes with other's tree. Each step is Element's assignment, refused
    /// where it would make a node its own descendant.
    void operator=(const Element& other);
    /// Destroys the attribute, the content, the following brothers, the son
    /// and the markup, leaving to copies what they still hold.
    ~SgmlElement() override;

    bool IsMarkupEqual(const char* name) const override;
    void Element2Str(SetOfStrings& lines, int level) const override;
    void Element2StrNode(SetOfStrings& lines, int level) const override;
    Element* SelectSon(const char* name) const override;

    /// Set the attribute or the content to the slice (start, length), or to
    /// null when it cannot be allocated. An earlier attribute or content is
    /// destroyed, unless a copy still holds it.
    void SetAttribut(const char* start, long length);
    /// Sets the content to the slice (start, length), or to null when it
    /// cannot be allocated; an earlier content goes as in SetAttribut.
    void SetContent(const char* start, long length);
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

private:
    static void* m_hElementHeap;
    static int m_iCount;
    static Poco::Mutex m_mutex;
};
