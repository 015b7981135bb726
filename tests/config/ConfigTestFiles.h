#pragma once
// Files for the configuration tests: a fresh directory a test, fixture
// paths, whole-file reads and writes.
#include <Poco/File.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace config_test {

inline std::string Fixture(const std::string& name)
{
    return std::string(VELCORE_TEST_FIXTURES) + "/config/" + name;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// A new empty directory, removed with everything in it at the end.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/velcore-config-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        m_sPath = pattern;
    }
    ~TempDir()
    {
        try
        {
            Poco::File(m_sPath).setWriteable(true);
            Poco::File(m_sPath).remove(true);
        }
        catch (...)
        {
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_sPath; }
    std::string File(const std::string& name) const { return m_sPath + "/" + name; }
    // The names of the entries in the directory.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        Poco::File(m_sPath).list(names);
        return names;
    }

private:
    std::string m_sPath;
};

} // namespace config_test
