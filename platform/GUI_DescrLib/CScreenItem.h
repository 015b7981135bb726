#pragma once
#include <VelPlatformExport.h>

#include <atomic>

namespace GUI_DescrLib {

// A screen element of the GUI description library. Reference-counted for
// CSmartPtr; carries nothing the library reads.
class VELPLATFORM_API CScreenItem
{
public:
    CScreenItem() = default;
    CScreenItem(const CScreenItem&) : m_iRefCount(0) {}
    CScreenItem& operator=(const CScreenItem&) { return *this; }
    // Out of line, so that the DLL exports the vtable.
    virtual ~CScreenItem();

    void AddRef() { ++m_iRefCount; }
    void Release()
    {
        if (--m_iRefCount == 0)
            delete this;
    }

private:
    std::atomic<int> m_iRefCount{0};
};

} // namespace GUI_DescrLib
