// SPDX-License-Identifier: BSL-1.0
#pragma once
// Kernel-object handles: every HANDLE that the POSIX implementation hands
// out (processes, threads, mutexes, snapshots) points to a KernelObject.
// CloseHandle and WaitForSingleObject work on any of them.
#include <win32/types.h>

#include <memory>

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Closes the handle; the object dies with its last handle. FALSE (last error
// ERROR_INVALID_HANDLE) for a null, pseudo or unknown handle.
VELPLATFORM_API BOOL CloseHandle(HANDLE hObject);
// Waits until the object is signalled or milliseconds pass (INFINITE: no
// limit), without busy looping.
VELPLATFORM_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

namespace velwin32 {

class VELPLATFORM_API KernelObject
{
public:
    virtual ~KernelObject();
    // WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED (with the
    // last error set).
    virtual DWORD Wait(DWORD milliseconds);

protected:
    KernelObject() = default;
};

// A new handle for object, which the handle table owns from now on.
VELPLATFORM_API HANDLE RegisterHandle(KernelObject* object);
// The object behind a live handle, or null. The reference keeps the object
// alive while the caller uses it, even when another thread closes the handle
// meanwhile.
VELPLATFORM_API std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE handle);

} // namespace velwin32
