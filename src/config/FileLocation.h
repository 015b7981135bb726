// SPDX-License-Identifier: BSL-1.0
#pragma once
// Where a path leads on POSIX: an open handle of the folder that holds the
// final name, and that name, found by following symbolic links the way the
// kernel does when it protects links in sticky world-writable folders.
#include <string>

namespace velcore {

class FileLocation
{
public:
    FileLocation() = default;
    ~FileLocation();
    FileLocation(const FileLocation&) = delete;
    FileLocation& operator=(const FileLocation&) = delete;

    // Walks path one name at a time and follows each symbolic link on it
    // (at most 40), unless the link lies in a sticky world-writable folder
    // and belongs neither to this process's user nor to the folder's owner,
    // whatever fs.protected_symlinks says. The final name need not exist.
    // False with the reason in why when the path cannot be followed.
    bool Locate(const std::string& path, std::string& why);

    // A handle (O_PATH) of the folder holding the final name: names opened
    // relative to it stay in that folder if it is moved or swapped.
    int Folder() const { return m_iFolder; }
    // The folder's path as walked, for handing a file in it to a reader.
    const std::string& FolderPath() const { return m_sFolderPath; }
    // The final name in the folder ("." when the path ends in a folder).
    const std::string& Name() const { return m_sName; }
    // The folder's path and the final name.
    std::string PathOf(const std::string& name) const;

private:
    void SetFolder(int folder);

    int m_iFolder = -1;
    std::string m_sFolderPath;
    std::string m_sName;
};

} // namespace velcore
