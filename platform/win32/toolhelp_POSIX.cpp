#include <win32/codepage.h>
#include <win32/error.h>
#include <win32/handle.h>
#include <win32/process.h>
#include <win32/procstat_POSIX.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class SnapshotObject : public velwin32::KernelObject
{
public:
    std::vector<PROCESSENTRY32W> m_vEntries;
    std::size_t m_uiNext = 0;
};

// Reads a small /proc file whole; empty when it cannot be read.
std::string ReadProcFile(const char* path)
{
    std::string content;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[1024];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
    {
        content.append(buffer, static_cast<std::size_t>(count));
        if (content.size() >= 4096)
            break;
    }
    close(fd);
    return content;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable file name: the exe link, else argv[0], else comm.
std::string ExecutableName(const std::string& directory, const std::string& comm)
{
    char target[4096];
    const ssize_t length = readlink((directory + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0)
    {
        std::string path(target, static_cast<std::size_t>(length));
        static const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        const std::string name = BaseName(path);
        if (!name.empty())
            return name;
    }
    const std::string commandLine = ReadProcFile((directory + "/cmdline").c_str());
    const std::string argv0 = BaseName(commandLine.substr(0, commandLine.find('\0')));
    return argv0.empty() ? comm : argv0;
}

// Fills entry from /proc/<pid>; false for a zombie, an ended process or one
// that went away meanwhile.
bool ReadProcess(DWORD pid, const char* name, PROCESSENTRY32W& entry)
{
    const std::string directory = std::string("/proc/") + name;
    velwin32::detail::ProcStat stat;
    if (!velwin32::detail::ParseProcStat(ReadProcFile((directory + "/stat").c_str()), stat))
        return false;
    if (stat.m_cState == 'Z' || stat.m_cState == 'X' || stat.m_cState == 'x')
        return false;
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    entry.th32ProcessID = pid;
    entry.th32ParentProcessID = stat.m_dwParentPid;
    entry.cntThreads = stat.m_dwThreads;
    entry.pcPriClassBase = 8; // normal priority class

    // The name is UTF-8 on disk; a byte that is no UTF-8 gives U+FFFD.
    const std::wstring wide = velwin32::Utf8ToWide(ExecutableName(directory, stat.m_sComm));
    const std::size_t length = std::min<std::size_t>(wide.size(), MAX_PATH - 1);
    std::wmemcpy(entry.szExeFile, wide.data(), length);
    entry.szExeFile[length] = L'\0';
    return true;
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

BOOL CopyEntry(SnapshotObject* snapshot, LPPROCESSENTRY32W lppe)
{
    if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32W))
    {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (snapshot->m_uiNext >= snapshot->m_vEntries.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lppe = snapshot->m_vEntries[snapshot->m_uiNext++];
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
            PROCESSENTRY32W entry;
            if (ReadProcess(static_cast<DWORD>(pid), item->d_name, entry))
                snapshot->m_vEntries.push_back(entry);
        }
        closedir(proc);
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
