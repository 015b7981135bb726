#pragma once
// An exclusive lock on a file across processes, so that writers that load,
// change and replace the same file do so one after the other.
#include <string>

namespace velcore_tool {

class FileLock
{
public:
    // Waits until the lock on the existing regular file at path (after its
    // links) is held; IsHeld() is false when the file cannot be opened or is
    // not a regular file. The lock stays valid across a replace of the file
    // by rename: a writer that waited locks the file that then holds the name.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsHeld() const;

private:
    // A descriptor on POSIX, a HANDLE on Windows.
    void* m_pHandle;
    bool m_bHeld;
};

} // namespace velcore_tool
