// SPDX-License-Identifier: BSL-1.0
#include "support/TempDir.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Process.h>

#include <atomic>
#include <random>
#include <stdexcept>

namespace velcore_test {

TempDir::TempDir()
{
    // Process id, a counter and a random part: unique across the parallel
    // test runs of every worktree on the machine.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const std::string base = Poco::Path::temp();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // Path::temp() ends with the separator.
        const std::string path = base + "velcore-" + std::to_string(Poco::Process::id()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(random() % 1000000);
        try
        {
            if (Poco::File(path).createDirectory())
            {
                m_sPath = path;
                return;
            }
        }
        catch (const Poco::Exception&)
        {
        }
    }
    throw std::runtime_error("cannot make a temporary directory in " + base);
}

namespace {

// Makes a tree writeable again, so that it can go: a test may have locked a
// directory (POSIX) or made a file read-only (Windows).
void MakeWriteable(Poco::File& file)
{
    try
    {
        if (file.isLink())
            return;
        file.setWriteable(true);
        if (!file.isDirectory())
            return;
        std::vector<Poco::File> children;
        file.list(children);
        for (Poco::File& child : children)
            MakeWriteable(child);
    }
    catch (const Poco::Exception&)
    {
    }
}

} // namespace

TempDir::~TempDir()
{
    try
    {
        Poco::File dir(m_sPath);
        MakeWriteable(dir);
        dir.remove(true);
    }
    catch (...)
    {
    }
}

std::vector<std::string> TempDir::Entries() const
{
    std::vector<std::string> names;
    Poco::File(m_sPath).list(names);
    return names;
}

} // namespace velcore_test
