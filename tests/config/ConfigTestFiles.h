#pragma once
// Files for the configuration tests: a fresh directory a test, fixture
// paths, whole-file reads and writes.
#include "support/TempDir.h"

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

using TempDir = velcore_test::TempDir;

} // namespace config_test
