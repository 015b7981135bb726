// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <utility>

/// Intrusive reference-counting pointer of the XML trace runtime. T provides
/// AddRef() and Release(); objects are created with a count of 0 and die when
/// the last pointer lets go.
/// \ingroup platform
template <class T>
class CSmartPtr
{
public:
    /// A null pointer.
    CSmartPtr() = default;
    /// Holds object (which may be null), counting one more holder.
    CSmartPtr(T* object) : m_pObject(object)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }
    /// Holds other's object too.
    CSmartPtr(const CSmartPtr& other) : CSmartPtr(other.m_pObject) {}
    /// Takes other's object over; other is null afterwards.
    CSmartPtr(CSmartPtr&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    /// Holds the object of a pointer to a derived class.
    template <class U>
    CSmartPtr(const CSmartPtr<U>& other) : CSmartPtr(other.get())
    {
    }
    /// Lets go of the object.
    ~CSmartPtr() { Release(); }

    /// Holds other's object instead of its own, which it lets go of.
    CSmartPtr& operator=(CSmartPtr other) noexcept
    {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }

    /// Lets go of the object; the pointer is null afterwards.
    void Release()
    {
        if (T* object = std::exchange(m_pObject, nullptr))
            object->Release();
    }

    /// The object, or null.
    T* get() const { return m_pObject; }
    /// The object's members.
    T* operator->() const { return m_pObject; }
    /// The object itself; the pointer must not be null.
    T& operator*() const { return *m_pObject; }
    /// The object as a plain pointer, still held by this one.
    operator T*() const { return m_pObject; }
    /// Whether the pointer holds no object.
    bool IsNull() const { return m_pObject == nullptr; }

private:
    T* m_pObject = nullptr;
};
