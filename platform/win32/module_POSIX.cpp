// SPDX-License-Identifier: BSL-1.0
#include <win32/codepage.h>
#include <win32/error.h>
#include <win32/handle.h>
#include <win32/module.h>
#include <win32/systime.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#define VELWIN32_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELWIN32_TSAN 1
#endif
#endif

// ---------------------------------------------------------------------------
// Libraries
// ---------------------------------------------------------------------------

namespace {

// The modules LoadLibraryExW handed out, with their load counts, so that
// FreeLibrary and GetProcAddress refuse anything else instead of handing
// it to the dynamic loader.
struct ModuleTable
{
    std::mutex m_mutex;
    std::map<void*, unsigned> m_mLoads;
};

ModuleTable& Modules()
{
    // Never destroyed: libraries may be freed from static destructors.
    static ModuleTable* table = new ModuleTable();
    return *table;
}

// File and mutex names are UTF-8 on this side of the seam.
std::string ToUtf8(const wchar_t* text)
{
    return velwin32::WideToUtf8(text);
}

// The Windows code for what dlopen reported.
DWORD LoadError(const char* message)
{
    const std::string text = message ? message : "";
    const char* const badFormat[] = {"invalid ELF header", "file too short", "wrong ELF class", "ELF load command",
                                     "not a dynamic", "ELF file"};
    for (const char* marker : badFormat)
        if (text.find(marker) != std::string::npos)
            return ERROR_BAD_EXE_FORMAT;
    if (text.find("Permission denied") != std::string::npos)
        return ERROR_ACCESS_DENIED;
    if (text.find("undefined symbol") != std::string::npos)
        return ERROR_PROC_NOT_FOUND;
    return ERROR_MOD_NOT_FOUND;
}

} // namespace

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD)
{
    if (!lpLibFileName || hFile)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string name = ToUtf8(lpLibFileName);
    // dlopen of an empty name would give the program itself.
    if (name.empty())
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Not under the table's lock: the library's constructors may load others.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        SetLastError(LoadError(dlerror()));
        return nullptr;
    }
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> lock(table.m_mutex);
    ++table.m_mLoads[handle];
    SetLastError(ERROR_SUCCESS);
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (reinterpret_cast<UINT_PTR>(lpProcName) < 0x10000)
    {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& table = Modules();
    // Under the lock, so that no FreeLibrary unloads the module meanwhile.
    std::lock_guard<std::mutex> lock(table.m_mutex);
    if (table.m_mLoads.find(hModule) == table.m_mLoads.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(hModule, lpProcName);
    if (!symbol)
    {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    ModuleTable& table = Modules();
    {
        std::lock_guard<std::mutex> lock(table.m_mutex);
        auto it = table.m_mLoads.find(hLibModule);
        if (it == table.m_mLoads.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second == 0)
            table.m_mLoads.erase(it);
    }
    // Outside the lock: the library's destructors may free others.
    dlclose(hLibModule);
    return TRUE;
}

namespace {

thread_local DWORD t_errorMode = 0;

} // namespace

DWORD GetThreadErrorMode()
{
    return t_errorMode;
}

BOOL SetThreadErrorMode(DWORD dwNewMode, LPDWORD lpOldMode)
{
    if (dwNewMode & ~(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpOldMode)
        *lpOldMode = t_errorMode;
    t_errorMode = dwNewMode;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Mutexes
// ---------------------------------------------------------------------------

namespace {

const std::uint32_t kMutexMagic = 0x564d7458; // "VMtX"

// The part of a mutex that all processes share.
struct S_SharedMutex
{
    std::uint32_t m_uMagic;
    // Set under the registry lock by the last closer before it unlinks the
    // name; a process that opened the old object then starts again.
    std::uint32_t m_uRetired;
    pthread_mutex_t m_mutex;
    // The kernel id of the owning thread (0: none) and its ownership
    // levels, so that a thread that does not own the mutex is refused
    // before it reaches pthread_mutex_unlock. Written by the owner only.
    std::atomic<DWORD> m_dwOwner;
    std::uint32_t m_uDepth;
};

// Byte locks on the shared object's file: byte 0 serialises opening and
// closing across processes (held briefly), byte 1 is held shared by every
// process that has the mutex open. A process that holds byte 0 and sees no
// other holder of byte 1 knows that no live process has the mutex open,
// even when earlier holders died without closing.
enum : off_t
{
    kRegistryByte = 0,
    kHolderByte = 1
};

struct flock ByteRange(off_t byte, short type)
{
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return lock;
}

bool LockByte(int fd, off_t byte, short type, bool wait)
{
    struct flock lock = ByteRange(byte, type);
    int rc;
    do
        rc = fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Whether another process holds byte kHolderByte.
bool HasOtherHolders(int fd)
{
    struct flock lock = ByteRange(kHolderByte, F_WRLCK);
    if (fcntl(fd, F_GETLK, &lock) != 0)
        return true;
    return lock.l_type != F_UNLCK;
}

bool InitMutex(pthread_mutex_t& mutex, bool shared)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    bool ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutexattr_setpshared(&attributes, shared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE) ==
                  0 &&
              pthread_mutex_init(&mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return ok;
}

// One process's view of a mutex: for a named one, one mapping a process,
// shared by all its handles to that name.
class MutexMapping
{
public:
    // An unnamed mutex, private to this process.
    MutexMapping() : m_pShared(new S_SharedMutex()), m_bPrivate(true)
    {
        m_bValid = InitMutex(m_pShared->m_mutex, false);
    }
    MutexMapping(std::string shmName, int fd, S_SharedMutex* shared)
        : m_sShmName(std::move(shmName)), m_iFd(fd), m_pShared(shared), m_bPrivate(false), m_bValid(true)
    {
    }
    ~MutexMapping();

    MutexMapping(const MutexMapping&) = delete;
    MutexMapping& operator=(const MutexMapping&) = delete;

    bool Valid() const { return m_bValid; }
    // Bookkeeping of the calling thread's ownership, after each successful
    // lock (abandoned: the first level of a new owner) and before each
    // unlock.
    void Acquired(bool abandoned)
    {
        const DWORD self = GetCurrentThreadId();
        if (abandoned || m_pShared->m_dwOwner.load() != self)
        {
            m_pShared->m_dwOwner.store(self);
            m_pShared->m_uDepth = 0;
        }
        ++m_pShared->m_uDepth;
        ++m_lHeldHere;
    }
    bool OwnedByCaller() const { return m_pShared->m_dwOwner.load() == GetCurrentThreadId(); }
    void Releasing()
    {
        if (--m_pShared->m_uDepth == 0)
            m_pShared->m_dwOwner.store(0);
        --m_lHeldHere;
    }
    // Gives up this process's hold on the name, and removes the name when
    // no other process holds it. Once only; called with the registry lock
    // held, at the close of the last handle or at process exit.
    void Detach();
    pthread_mutex_t& Mutex() { return m_pShared->m_mutex; }
    // Ownership levels that threads of this process hold. While any is
    // held the mapping must stay: the owners' robust lists point into it.
    std::atomic<long> m_lHeldHere{0};

private:
    std::string m_sShmName;
    int m_iFd = -1;
    S_SharedMutex* m_pShared;
    bool m_bPrivate;
    bool m_bValid = false;
    bool m_bDetached = false;
};

// The named mappings of this process; the lock also serialises this
// process's part of the cross-process open and close protocol.
struct MutexRegistry
{
    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<MutexMapping>> m_mMappings;
};

MutexRegistry& Registry()
{
    static MutexRegistry* registry = new MutexRegistry();
    return *registry;
}

void MutexMapping::Detach()
{
    if (m_bPrivate || m_bDetached)
        return;
    m_bDetached = true;
    LockByte(m_iFd, kRegistryByte, F_WRLCK, true);
    LockByte(m_iFd, kHolderByte, F_UNLCK, false);
    if (!HasOtherHolders(m_iFd))
    {
        m_pShared->m_uRetired = 1;
        shm_unlink(m_sShmName.c_str());
    }
    LockByte(m_iFd, kRegistryByte, F_UNLCK, false);
}

MutexMapping::~MutexMapping()
{
    const bool held = m_lHeldHere.load() > 0;
    if (m_bPrivate)
    {
        if (!held)
        {
            pthread_mutex_destroy(&m_pShared->m_mutex);
            delete m_pShared;
        }
        return;
    }
    // Called with the registry lock held (the last handle closes under it).
    Registry().m_mMappings.erase(m_sShmName);
    Detach();
    if (!held)
        munmap(m_pShared, sizeof(S_SharedMutex));
    close(m_iFd);
}

// At exit the handles of the process close, as on Windows: names that no
// other process holds go away instead of staying behind in /dev/shm.
void DetachAllAtExit()
{
    MutexRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    for (auto& entry : registry.m_mMappings)
        if (std::shared_ptr<MutexMapping> mapping = entry.second.lock())
            mapping->Detach();
}

// The POSIX shared-memory name of a mutex name, or an empty string with
// the last error set.
std::string SharedMemoryName(const std::string& name)
{
    std::string bare = name;
    for (const char* prefix : {"Global\\", "Local\\"})
        if (bare.compare(0, std::strlen(prefix), prefix) == 0)
        {
            bare.erase(0, std::strlen(prefix));
            break;
        }
    if (bare.find('\\') != std::string::npos)
    {
        SetLastError(ERROR_BAD_PATHNAME);
        return std::string();
    }
    std::string encoded = "/velwin32.mutex.";
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : bare)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            encoded += static_cast<char>(c);
        else
        {
            encoded += '.';
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    if (encoded.size() > 250)
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::string();
    }
    return encoded;
}

// Opens or creates the shared object of shmName; created tells which. A
// created mutex is acquired at once when initialOwner is set, before any
// other process can open it. Called with the registry lock held.
std::shared_ptr<MutexMapping> OpenShared(const std::string& shmName, bool initialOwner, bool& created)
{
    for (;;)
    {
        const int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            velwin32::SetLastErrorFromErrno(errno);
            return nullptr;
        }
        if (!LockByte(fd, kRegistryByte, F_WRLCK, true))
        {
            velwin32::SetLastErrorFromErrno(errno);
            close(fd);
            return nullptr;
        }
        struct stat status;
        const bool sized = fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(sizeof(S_SharedMutex));
        if (!sized && ftruncate(fd, sizeof(S_SharedMutex)) != 0)
        {
            velwin32::SetLastErrorFromErrno(errno);
            close(fd);
            return nullptr;
        }
        void* memory = mmap(nullptr, sizeof(S_SharedMutex), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED)
        {
            velwin32::SetLastErrorFromErrno(errno);
            close(fd);
            return nullptr;
        }
        auto* shared = static_cast<S_SharedMutex*>(memory);
        if (shared->m_uRetired)
        {
            // The last holder unlinked this object after we opened it.
            munmap(memory, sizeof(S_SharedMutex));
            close(fd);
            continue;
        }
        // No live process holds it: a new mutex, whatever an earlier
        // generation that died without closing left behind.
        created = shared->m_uMagic != kMutexMagic || !HasOtherHolders(fd);
        if (created && !InitMutex(shared->m_mutex, true))
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            munmap(memory, sizeof(S_SharedMutex));
            close(fd);
            return nullptr;
        }
        shared->m_uMagic = kMutexMagic;
        auto mapping = std::make_shared<MutexMapping>(shmName, fd, shared);
        if (created)
        {
            shared->m_dwOwner.store(0);
            shared->m_uDepth = 0;
        }
        if (created && initialOwner && pthread_mutex_lock(&shared->m_mutex) == 0)
            mapping->Acquired(false);
        LockByte(fd, kHolderByte, F_RDLCK, false);
        LockByte(fd, kRegistryByte, F_UNLCK, false);
        return mapping;
    }
}

// pthread_mutex_timedlock against a deadline milliseconds from now.
int TimedLock(pthread_mutex_t& mutex, DWORD milliseconds)
{
#if defined(VELWIN32_TSAN)
    // ThreadSanitizer follows a mutex that its owner abandoned only through
    // pthread_mutex_lock and pthread_mutex_trylock, so its builds poll.
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;)
    {
        const int rc = pthread_mutex_trylock(&mutex);
        if (rc != EBUSY || GetTickCount64() >= deadline)
            return rc == EBUSY ? ETIMEDOUT : rc;
        Sleep(1);
    }
#else
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }
    return pthread_mutex_timedlock(&mutex, &deadline);
#endif
}

class MutexObject : public velwin32::KernelObject
{
public:
    explicit MutexObject(std::shared_ptr<MutexMapping> mapping) : m_pMapping(std::move(mapping)) {}

    ~MutexObject() override
    {
        // The last handle of a named mutex in this process unmaps it under
        // the registry lock, so no one opens it meanwhile.
        std::lock_guard<std::mutex> lock(Registry().m_mutex);
        m_pMapping.reset();
    }

    DWORD Wait(DWORD milliseconds) override
    {
        pthread_mutex_t& mutex = m_pMapping->Mutex();
        int rc;
        if (milliseconds == INFINITE)
            rc = pthread_mutex_lock(&mutex);
        else if (milliseconds == 0)
            rc = pthread_mutex_trylock(&mutex);
        else
            rc = TimedLock(mutex, milliseconds);
        switch (rc)
        {
        case 0:
            m_pMapping->Acquired(false);
            return WAIT_OBJECT_0;
        case EOWNERDEAD:
            pthread_mutex_consistent(&mutex);
            m_pMapping->Acquired(true);
            return WAIT_ABANDONED;
        case EBUSY:
        case ETIMEDOUT:
            return WAIT_TIMEOUT;
        default:
            velwin32::SetLastErrorFromErrno(rc);
            return WAIT_FAILED;
        }
    }

    BOOL Release()
    {
        if (!m_pMapping->OwnedByCaller())
        {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        m_pMapping->Releasing();
        const int rc = pthread_mutex_unlock(&m_pMapping->Mutex());
        if (rc != 0)
        {
            SetLastError(rc == EPERM ? ERROR_NOT_OWNER : velwin32::ErrorFromErrno(rc));
            return FALSE;
        }
        return TRUE;
    }

private:
    std::shared_ptr<MutexMapping> m_pMapping;
};

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    std::shared_ptr<MutexMapping> mapping;
    bool created = true;
    const std::string name = lpName ? ToUtf8(lpName) : std::string();
    if (name.empty())
    {
        mapping = std::make_shared<MutexMapping>();
        if (!mapping->Valid())
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (bInitialOwner && pthread_mutex_lock(&mapping->Mutex()) == 0)
            mapping->Acquired(false);
    }
    else
    {
        const std::string shmName = SharedMemoryName(name);
        if (shmName.empty())
            return nullptr;
        static std::once_flag s_atExit;
        std::call_once(s_atExit, [] { std::atexit(DetachAllAtExit); });
        MutexRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.m_mutex);
        std::weak_ptr<MutexMapping>& known = registry.m_mMappings[shmName];
        mapping = known.lock();
        if (mapping)
            created = false;
        else
        {
            mapping = OpenShared(shmName, bInitialOwner != FALSE, created);
            if (!mapping)
            {
                registry.m_mMappings.erase(shmName);
                return nullptr;
            }
            known = mapping;
        }
    }
    auto* object = new MutexObject(mapping);
    mapping.reset();
    HANDLE handle = velwin32::RegisterHandle(object);
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    // The reference keeps the mutex mapped while it is released, even if
    // another thread closes the handle meanwhile.
    const auto mutex = std::dynamic_pointer_cast<MutexObject>(velwin32::ObjectFromHandle(hMutex));
    if (!mutex)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return mutex->Release();
}
