// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <atomic>

/// The screen elements of the GUI description library.
namespace GUI_DescrLib {

/// A screen element of the GUI description library. Reference-counted for
/// CSmartPtr; carries nothing the library reads. A jump-to decorator builds
/// one for its entry (I_JumpToItem::buildScreenItem).
/// \ingroup platform
class VELPLATFORM_API CScreenItem
{
public:
    /// An element no pointer holds yet.
    CScreenItem() = default;
    /// A new element, with a count of its own.
    CScreenItem(const CScreenItem&) : m_iRefCount(0) {}
    /// Leaves the reference count alone.
    CScreenItem& operator=(const CScreenItem&) { return *this; }
    // Out of line, so that the DLL exports the vtable.
    virtual ~CScreenItem();

    /// Counts one more holder.
    void AddRef() { ++m_iRefCount; }
    /// Counts one holder less, and deletes the element when none is left.
    void Release()
    {
        if (--m_iRefCount == 0)
            delete this;
    }

private:
    std::atomic<int> m_iRefCount{0};
};

} // namespace GUI_DescrLib
