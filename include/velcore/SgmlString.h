// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/ElementString.h>
#include <velcore/VelCoreExport.h>

#include <Poco/Mutex.h>

#include <cstddef>
#include <string>

/// A slice of an SGML reader's text buffer: a start and a length. It copies
/// nothing and owns nothing, so the buffer must outlive every string that
/// points into it. The slice is not NUL-terminated; a NUL inside it ends the
/// searches. A null start or a negative length reads as an empty slice.
///
/// Named values are extracted on request from the unparsed attribute text of
/// a start tag: name=value, name= value, name="value". No retrieval reads
/// outside the slice.
///
/// Objects made with new come from the class's private heap.
/// \ingroup document
class VELCORE_API SgmlString : public ElementString
{
public:
    /// An empty slice.
    SgmlString();
    /// The slice of length characters at start, inside the reader's buffer.
    SgmlString(const char* start, long length);
    /// The same slice as other.
    SgmlString(const SgmlString& other);
    /// Makes this the same slice as other.
    void operator=(const SgmlString& other);
    ~SgmlString() override;

    /// The named value parsed by atoi: it counts when it is not 0 or the text
    /// starts with "0". A value that does not count (value is then 0), or a
    /// text that cannot be copied, is also written to the alert log and the
    /// default debug stream.
    VELX_STATUS RetrInt(const char* name, int& value) const override;
    /// The named value as a number: a comma for the decimal point, a whole
    /// number first, else its leading number (an empty text reads as 0).
    VELX_STATUS RetrFloat(const char* name, double& value) const override;
    /// The named value (the whole slice for an empty name).
    VELX_STATUS RetrString(const char* name, std::string& value) const override;
    VELX_STATUS RetrBString(std::string& value) const override;

private:
    /// A copy of the slice with a terminating NUL, from new[]; the caller
    /// releases it with delete[]. Null when it cannot be allocated.
    char* GetString() const override;

public:
    /// As RetrInt, by atol and without messages. A number beyond long's
    /// range (32 bits on Windows, 64 on Linux) gives LONG_MAX or LONG_MIN.
    virtual VELX_STATUS RetrLong(const char* name, long& value) const;

private:
    /// Points value (always an SgmlString) at the named value inside this
    /// slice; an empty name gives the whole slice.
    virtual VELX_STATUS RetrSgmlString(const char* name, ElementString& value) const;

public:
    /// Moves the start to p and keeps the end.
    void SetStart(const char* p);
    /// Moves the end to p.
    void SetEnd(const char* p);
    /// True when s holds exactly the slice's characters.
    bool operator==(const char* s) const;

    /// Finds the first occurrence of sought that at least one more character
    /// of the slice follows (so a slice no longer than sought never matches);
    /// an empty sought text is found at the start. position is the match, or
    /// the start when there is none.
    VELX_STATUS SeekSubstring(const char* sought, const char*& position) const;
    /// Drops characters from the front until the slice starts with c1 or c2
    /// (VELX_STATUS_OK); fails at a NUL or when the slice runs out. The slice
    /// stays advanced either way.
    VELX_STATUS StartAtChar(char c1, char c2);

    /// The first character of the slice.
    const char* GetStart() const { return m_pStart; }
    /// The number of characters in the slice.
    long GetLength() const { return m_lLength; }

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
    const char* m_pStart;
    long m_lLength;

    static void* m_hElementHeap;
    static int m_iCount;
    static Poco::Mutex m_mutex;
};
