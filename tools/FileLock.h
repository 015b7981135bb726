// SPDX-License-Identifier: BSL-1.0
#pragma once
// An exclusive lock on a file across processes, so that writers that load,
// change and replace the same file do so one after the other.
#include "config/ReplaceFileContent.h"

#include <string>

namespace velcore_tool {

class FileLock
{
public:
    // Waits until the lock on the existing regular file at path (after its
    // links) is held; IsHeld() is false, with Reason() saying why, when the
    // file cannot be opened or is not a regular file (that is never opened,
    // so a FIFO does not block). The lock stays valid across a replace of
    // the file by rename: a writer that waited locks the file that then
    // holds the name. Once held, the temporaries that killed writers left
    // beside the file are removed.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsHeld() const;
    const std::string& Reason() const { return m_sReason; }

    // The file that is locked, for a write that must reach that file only.
    const velcore::FileIdentity& Identity() const { return m_identity; }

    // A name that opens the locked file and no other, even when its own name
    // is made to lead elsewhere meanwhile: /proc/self/fd/N of the lock's
    // descriptor on POSIX; on Windows, where the lock is on a file beside
    // it, the name of the file that the lock belongs to.
    std::string ReadablePath() const;

private:
    // A descriptor on POSIX, a HANDLE on Windows.
    void* m_pHandle;
    bool m_bHeld;
    std::string m_sReason;
    velcore::FileIdentity m_identity;
    // Windows: the name of the locked file, which the lock does not hold open.
    std::string m_sFinal;
};

} // namespace velcore_tool
