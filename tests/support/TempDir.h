// SPDX-License-Identifier: BSL-1.0
#pragma once
// A fresh directory for one test, under the system's temporary folder,
// removed with everything in it at the end of the scope.
#include <string>
#include <vector>

namespace velcore_test {

class TempDir
{
public:
    // Throws std::runtime_error when no directory can be made.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_sPath; }
    std::string File(const std::string& name) const { return m_sPath + "/" + name; }
    // The names of the entries in the directory.
    std::vector<std::string> Entries() const;

private:
    std::string m_sPath;
};

} // namespace velcore_test
