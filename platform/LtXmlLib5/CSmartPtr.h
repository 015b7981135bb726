#pragma once
#include <utility>

// Intrusive reference-counting pointer of the XML trace runtime. T provides
// AddRef() and Release(); objects are created with a count of 0 and die when
// the last pointer lets go.
template <class T>
class CSmartPtr
{
public:
    CSmartPtr() = default;
    CSmartPtr(T* object) : m_pObject(object)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }
    CSmartPtr(const CSmartPtr& other) : CSmartPtr(other.m_pObject) {}
    CSmartPtr(CSmartPtr&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    template <class U>
    CSmartPtr(const CSmartPtr<U>& other) : CSmartPtr(other.get())
    {
    }
    ~CSmartPtr() { Release(); }

    CSmartPtr& operator=(CSmartPtr other) noexcept
    {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }

    // Lets go of the object; the pointer is null afterwards.
    void Release()
    {
        if (T* object = std::exchange(m_pObject, nullptr))
            object->Release();
    }

    T* get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    operator T*() const { return m_pObject; }
    bool IsNull() const { return m_pObject == nullptr; }

private:
    T* m_pObject = nullptr;
};
