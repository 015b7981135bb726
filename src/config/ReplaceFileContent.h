// SPDX-License-Identifier: BSL-1.0
#pragma once
// Safe replacement of a file's content.
#include <functional>
#include <string>

namespace velcore {

// What a replacement came to.
enum class ReplaceOutcome
{
    Replaced,       // the file now holds the new content
    NotRegularFile, // the name (after its links) is a directory, device, FIFO or socket: left alone
    CheckFailed,    // the written content did not pass the caller's check: the file is left as it was
    WriteFailed,    // the content could not be written, flushed or put in place: the file is left as it was
};

// A file whatever its names: device and inode on POSIX, volume serial
// number and file index on Windows.
struct FileIdentity
{
    unsigned long long m_ullVolume = 0;
    unsigned long long m_ullFile = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.m_ullVolume == b.m_ullVolume && a.m_ullFile == b.m_ullFile;
}

// Reads the written content (the argument names a file that holds it) and
// says whether it may replace the original.
using ReplaceCheck = std::function<bool(const std::string& temporaryPath)>;

// Writes content to path so that path holds the new content and is the
// same file as before: its owner, group, permissions, access list,
// extended attributes and other links stay.
//
// Symbolic links are followed, each only where the kernel's rule for links
// in sticky world-writable folders would follow it, whatever the machine's
// setting; only a regular file (or a name that does not exist yet) is
// written. The whole write works in the folder that the name led to when it
// started, even if that folder is moved or swapped meanwhile.
//
// Where a replace by rename keeps the file the same (one link, the caller
// may write it, and the new file can take its owner, group, mode and every
// extended attribute), or the file does not exist, the content goes into a
// new temporary beside it, readable by its owner only while it is written,
// is flushed, passed to check (when given), and renamed over the file, whose
// folder is then flushed: path holds the old content or all of the new.
// Otherwise the checked content is written into the file itself, which a
// crash can leave partly written. A file the caller may not write is never
// written. On failure the temporary is removed, the file is left as it was
// and reason (when given) says why. A successful write also removes the
// temporaries that writers killed before finishing left beside the file.
//
// With lockedFile, the name must lead to that file (the one the caller read
// and locked) from the start to the replace, or nothing is written.
ReplaceOutcome ReplaceFileContent(const std::string& path, const std::string& content,
                                  const ReplaceCheck& check = ReplaceCheck(), std::string* reason = nullptr,
                                  const FileIdentity* lockedFile = nullptr);

// Removes the temporaries that writers which no longer run left beside the
// file path leads to (its links followed as ReplaceFileContent follows
// them); for the next load or lock of a file.
void RemoveStaleTemporaries(const std::string& path);

// The name of a temporary file beside path, unique within this process and
// across processes, and recognisable as ours:
// path + ".velcore." + process id + "." + counter + ".tmp".
std::string TemporaryNameBeside(const std::string& path);

// Whether name (a file name without folder) is a temporary that
// TemporaryNameBeside gave for a file named base; its process id goes to pid.
bool IsTemporaryOf(const std::string& name, const std::string& base, unsigned long& pid);

// Sets the reason (when asked for) together with the outcome; each half of
// ReplaceFileContent gives the system's text for its own last error.
class ReplaceReport
{
public:
    explicit ReplaceReport(std::string* reason) : m_pReason(reason) {}
    ReplaceOutcome Fail(ReplaceOutcome outcome, const std::string& why) const
    {
        if (m_pReason)
            *m_pReason = why;
        return outcome;
    }
    // A write failure with the system's text for the last error (errno, or
    // GetLastError on Windows).
    ReplaceOutcome FailWithSystemError() const;

private:
    std::string* m_pReason;
};

#if defined(_WIN32)
// The system's text for a Windows error code, in UTF-8, without its line
// end; "system error N" where the system has none.
std::string SystemErrorText(unsigned long error);
#endif

} // namespace velcore
