// SPDX-License-Identifier: BSL-1.0
#include <win32/codepage.h>
#include <win32/error.h>
#include <win32/handle.h>
#include <win32/process.h>
#include <win32/processlookup_POSIX.h>
#include <win32/procstat_POSIX.h>

#include <algorithm>
#include <charconv>
#include <cstddef>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

// The process ids are listed when the snapshot is taken; each entry is read
// from /proc when a walk first reaches it, so a walk that stops early reads
// only the processes before its stop.
struct SnapshotEntry
{
    DWORD m_dwPid;
    std::string m_sName;      // UTF-8
    std::string m_sStartName; // UTF-8
};

class SnapshotObject : public velwin32::KernelObject
{
public:
    std::vector<DWORD> m_vPids;
    std::vector<DWORD> m_vKernelThreads; // sorted
    std::size_t m_uiNextPid = 0; // the next id to read
    std::vector<SnapshotEntry> m_vEntries; // read so far, in order
    std::size_t m_uiNext = 0;
};

// Reads a small /proc file in one read; empty when it cannot be read.
std::string ReadProcFile(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    close(fd);
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// "/proc/<pid>/<file>" in path.
void ProcPath(char (&path)[48], DWORD pid, const char* file)
{
    static const char kProc[] = "/proc/";
    std::memcpy(path, kProc, sizeof kProc - 1);
    char* at = std::to_chars(path + sizeof kProc - 1, path + 24, pid).ptr;
    *at++ = '/';
    std::strcpy(at, file);
}

// The file name of the exe link target; empty when the link cannot be read
// (a kernel thread, a zombie, a process of another user, one that ended).
std::string ExecutableLinkName(DWORD pid)
{
    char path[48];
    ProcPath(path, pid, "exe");
    char target[4096];
    const ssize_t length = readlink(path, target, sizeof target - 1);
    if (length <= 0)
        return std::string();
    std::size_t size = static_cast<std::size_t>(length);
    static const char kDeleted[] = " (deleted)";
    const std::size_t deleted = sizeof kDeleted - 1;
    if (size > deleted && std::memcmp(target + size - deleted, kDeleted, deleted) == 0)
        size -= deleted;
    target[size] = '\0';
    return BaseName(target);
}

const unsigned long kKernelThreadFlag = 0x00200000; // PF_KTHREAD in the stat flags

// The file name of argv[0]; empty when the process has none (or ended).
std::string ArgumentZeroName(DWORD pid)
{
    char path[48];
    ProcPath(path, pid, "cmdline");
    const std::string commandLine = ReadProcFile(path);
    return BaseName(commandLine.c_str()); // up to the first NUL
}

// Without an exe link: argv[0], else the command name, read from the stat
// line, which also tells a zombie, an ended process or a kernel thread
// (false: no entry).
bool NameWithoutExecutableLink(DWORD pid, std::string& name)
{
    char path[48];
    ProcPath(path, pid, "stat");
    velwin32::detail::ProcStat stat;
    if (!velwin32::detail::ParseProcStat(ReadProcFile(path), stat))
        return false;
    if (stat.m_cState == 'Z' || stat.m_cState == 'X' || stat.m_cState == 'x')
        return false;
    if (stat.m_ulFlags & kKernelThreadFlag)
        return false;
    name = ArgumentZeroName(pid);
    if (name.empty())
        name = stat.m_sComm;
    return true;
}

// The name the process was started by, beside its exe link's: argv[0]'s
// file name, else the command name (the file name of the path given to
// exec, which the kernel cuts to 15 bytes), else the executable's.
std::string StartName(DWORD pid, const std::string& executable)
{
    std::string name = ArgumentZeroName(pid);
    if (name.empty())
    {
        char path[48];
        ProcPath(path, pid, "comm");
        name = ReadProcFile(path);
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
    }
    return name.empty() ? executable : name;
}

// The kernel threads: the thread daemon and its children, sorted. Empty
// when the kernel does not list children; a process without an exe link
// is then told from its stat line.
std::vector<DWORD> KernelThreads()
{
    const DWORD daemon = 2;
    std::vector<DWORD> threads;
    const std::string children = ReadProcFile("/proc/2/task/2/children");
    if (children.empty())
        return threads;
    threads.push_back(daemon);
    const char* p = children.c_str();
    for (;;)
    {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(p, &end, 10);
        if (end == p)
            break;
        threads.push_back(static_cast<DWORD>(pid));
        p = end;
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

// The names of the process in entry; false for a kernel thread, a zombie,
// or a process that went away.
bool ReadProcess(DWORD pid, const std::vector<DWORD>& kernelThreads, SnapshotEntry& entry)
{
    if (std::binary_search(kernelThreads.begin(), kernelThreads.end(), pid))
        return false;
    entry.m_dwPid = pid;
    entry.m_sName = ExecutableLinkName(pid);
    if (entry.m_sName.empty())
    {
        // Named by what it was started by already.
        if (!NameWithoutExecutableLink(pid, entry.m_sName))
            return false;
        entry.m_sStartName = entry.m_sName;
        return true;
    }
    entry.m_sStartName = StartName(pid, entry.m_sName);
    return true;
}

// Whether the kernel-thread list of a snapshot taken now holds pid. Only
// the thread daemon and its children are on it, so the list is read only
// for those (true too when pid's stat line cannot be read: it ended).
bool OnKernelThreadList(DWORD pid)
{
    char path[48];
    ProcPath(path, pid, "stat");
    velwin32::detail::ProcStat stat;
    if (!velwin32::detail::ParseProcStat(ReadProcFile(path), stat))
        return true;
    if (pid != 2 && stat.m_dwParentPid != 2)
        return false;
    const std::vector<DWORD> threads = KernelThreads();
    return std::binary_search(threads.begin(), threads.end(), pid);
}

// Whether pid is a process that a listing of /proc shows: the leader of its
// thread group (/proc also has an entry for each other thread, which it
// does not list). False when there is no such process.
bool LeadsThreadGroup(DWORD pid)
{
    if (pid == 0 || pid > static_cast<DWORD>(INT_MAX))
        return false;
#if defined(SYS_pidfd_open)
    // Without pidfds (or where tests turn them off) the status file tells.
    static const bool pidfdsOff = std::getenv("VELWIN32_NO_PIDFD") != nullptr;
    if (!pidfdsOff)
    {
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (pidfd >= 0)
        {
            close(pidfd);
            return true;
        }
        // None, or a thread that leads no group (EINVAL, ENOENT from 6.9 on).
        if (errno == ESRCH || errno == EINVAL || errno == ENOENT)
            return false;
    }
#endif
    char path[48];
    ProcPath(path, pid, "status");
    const std::string status = ReadProcFile(path);
    static const char kTgid[] = "\nTgid:";
    const std::size_t at = status.find(kTgid);
    if (at == std::string::npos)
        return false;
    return std::strtoul(status.c_str() + at + sizeof kTgid - 1, nullptr, 10) == pid;
}

// Whether CreateToolhelp32Snapshot can read /proc, as it opens it.
bool ProcCanBeListed()
{
    const int fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// name, UTF-8, as a 0-terminated wide name of at most MAX_PATH - 1
// characters; a byte that is no UTF-8 gives U+FFFD.
void CopyName(const std::string& name, WCHAR (&field)[MAX_PATH])
{
    const std::wstring wide = velwin32::Utf8ToWide(name);
    const std::size_t length = std::min<std::size_t>(wide.size(), MAX_PATH - 1);
    std::wmemcpy(field, wide.data(), length);
    field[length] = L'\0';
}

// The reference keeps the snapshot alive while it is read, even if another
// thread closes the handle meanwhile.
std::shared_ptr<SnapshotObject> SnapshotFromHandle(HANDLE handle)
{
    auto snapshot = std::dynamic_pointer_cast<SnapshotObject>(velwin32::ObjectFromHandle(handle));
    if (!snapshot)
        SetLastError(ERROR_INVALID_HANDLE);
    return snapshot;
}

void FillEntry(const SnapshotEntry& entry, PROCESSENTRY32W& out)
{
    std::memset(&out, 0, offsetof(PROCESSENTRY32W, szExeFile));
    out.dwSize = sizeof(PROCESSENTRY32W);
    out.th32ProcessID = entry.m_dwPid;
    out.pcPriClassBase = 8; // normal priority class
    CopyName(entry.m_sName, out.szExeFile);
    CopyName(entry.m_sStartName, out.szStartName);
}

BOOL CopyEntry(SnapshotObject* snapshot, LPPROCESSENTRY32W lppe)
{
    if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32W))
    {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    SnapshotEntry read;
    while (snapshot->m_uiNext >= snapshot->m_vEntries.size() && snapshot->m_uiNextPid < snapshot->m_vPids.size())
    {
        const DWORD pid = snapshot->m_vPids[snapshot->m_uiNextPid++];
        if (ReadProcess(pid, snapshot->m_vKernelThreads, read))
            snapshot->m_vEntries.push_back(read);
    }
    if (snapshot->m_uiNext >= snapshot->m_vEntries.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    FillEntry(snapshot->m_vEntries[snapshot->m_uiNext++], *lppe);
    return TRUE;
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD)
{
    auto* snapshot = new SnapshotObject();
    if (dwFlags & TH32CS_SNAPPROCESS)
    {
        DIR* proc = opendir("/proc");
        if (!proc)
        {
            velwin32::SetLastErrorFromErrno(errno);
            delete snapshot;
            return INVALID_HANDLE_VALUE;
        }
        while (const dirent* item = readdir(proc))
        {
            char* end = nullptr;
            const unsigned long pid = std::strtoul(item->d_name, &end, 10);
            if (end == item->d_name || *end != '\0')
                continue;
            snapshot->m_vPids.push_back(static_cast<DWORD>(pid));
        }
        closedir(proc);
        snapshot->m_vKernelThreads = KernelThreads();
        snapshot->m_vEntries.reserve(snapshot->m_vPids.size());
    }
    return velwin32::RegisterHandle(snapshot);
}

BOOL Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe)
{
    const std::shared_ptr<SnapshotObject> snapshot = SnapshotFromHandle(hSnapshot);
    if (!snapshot)
        return FALSE;
    snapshot->m_uiNext = 0;
    return CopyEntry(snapshot.get(), lppe);
}

BOOL Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe)
{
    const std::shared_ptr<SnapshotObject> snapshot = SnapshotFromHandle(hSnapshot);
    return snapshot ? CopyEntry(snapshot.get(), lppe) : FALSE;
}

namespace velwin32 {

E_ProcessLookup LookUpProcessEntry(DWORD pid, PROCESSENTRY32W& entry)
{
    // The snapshot's rules in its order: the listing, the kernel-thread
    // list, then the entry's own files.
    SnapshotEntry read;
    if (LeadsThreadGroup(pid) && !OnKernelThreadList(pid) && ReadProcess(pid, std::vector<DWORD>(), read))
    {
        FillEntry(read, entry);
        return E_ProcessLookup::listed;
    }
    return ProcCanBeListed() ? E_ProcessLookup::notListed : E_ProcessLookup::noSnapshot;
}

} // namespace velwin32
