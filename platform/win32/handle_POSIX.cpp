// SPDX-License-Identifier: BSL-1.0
#include <win32/error.h>
#include <win32/handle.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

// Maps handle values to reference-counted objects in one process-wide table guarded by a mutex.
// RegisterHandle stores an object, Find copies out a shared reference under the lock, and
// CloseHandle removes the table's own reference. A wait runs on the copied reference after the
// lock is released, so a long one does not hold up other handle calls.
struct HandleTable
{
    std::mutex m_mutex;
    std::map<UINT_PTR, std::shared_ptr<velwin32::KernelObject>> m_mObjects;
    UINT_PTR m_uiNext = 0x1000;
};

HandleTable& Table()
{
    // Never destroyed: handles may be closed from static destructors.
    static HandleTable* table = new HandleTable();
    return *table;
}

std::shared_ptr<velwin32::KernelObject> Find(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.m_mutex);
    auto it = table.m_mObjects.find(reinterpret_cast<UINT_PTR>(handle));
    return it == table.m_mObjects.end() ? nullptr : it->second;
}

} // namespace

namespace velwin32 {

KernelObject::~KernelObject() = default;

// Fallback for object types that cannot be waited on; waitable types override it.
DWORD KernelObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE RegisterHandle(KernelObject* object)
{
    if (!object)
        return nullptr;
    // Takes ownership before the insertion, which can throw; the object is then deleted instead of
    // leaked.
    std::shared_ptr<KernelObject> owned(object);
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.m_mutex);
    // Raised before use, so the first handle is 0x1004 and the next 0x1008. Closing a handle does
    // not give its value back.
    const UINT_PTR key = (table.m_uiNext += 4);
    table.m_mObjects.emplace(key, std::move(owned));
    return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE handle)
{
    return Find(handle);
}

} // namespace velwin32

BOOL CloseHandle(HANDLE hObject)
{
    std::shared_ptr<velwin32::KernelObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard<std::mutex> lock(table.m_mutex);
        auto it = table.m_mObjects.find(reinterpret_cast<UINT_PTR>(hObject));
        if (it == table.m_mObjects.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Moved out so that erase does not run the object's destructor under the mutex, which is
        // not recursive: a destructor that closes another handle would lock it again.
        object = std::move(it->second);
        table.m_mObjects.erase(it);
    }
    // The object is destroyed here, outside the table's lock.
    object.reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    // Holding a reference keeps the object alive through the wait even if
    // another thread closes the handle meanwhile.
    std::shared_ptr<velwin32::KernelObject> object = Find(hHandle);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(dwMilliseconds);
}
