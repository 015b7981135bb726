// SPDX-License-Identifier: BSL-1.0
#pragma once
// The folder a demo run writes into, and the files it creates there. Files
// are created afresh, never opened through what is already in the folder:
// a file of the same name left by an earlier run is replaced, and a
// symbolic link (or anything else that is not a regular file) planted under
// that name is refused, so no run writes through it.
#include <memory>
#include <ostream>
#include <string>

namespace workshop {

class OutputFolder
{
public:
    // A new folder that only this user may enter, under the temporary
    // folder, named velcore-demo-XXXXXX. Throws when it cannot be made.
    static OutputFolder CreatePrivate();
    // The folder at path, made (for this user only) when it does not exist.
    static OutputFolder Use(const std::string& path);

    const std::string& Path() const { return m_sPath; }
    std::string FilePath(const std::string& name) const;

    // A new, empty regular file name in the folder, open for writing.
    // Throws, writing nothing, when name is a symbolic link or another
    // non-regular file, or when the file cannot be created.
    std::unique_ptr<std::ostream> NewFile(const std::string& name) const;

private:
    explicit OutputFolder(const std::string& path) : m_sPath(path) {}

    std::string m_sPath;
};

} // namespace workshop
