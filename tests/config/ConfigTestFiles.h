// SPDX-License-Identifier: BSL-1.0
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

// text, times times over.
inline std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// The text that the entity of EntityDocuments stands for.
inline std::string EntityText()
{
    return std::string(5000, 'x');
}

// A document that declares text once and uses it many times.
struct DeclaredTextDocument
{
    const char* name;
    std::string text;
    bool loads; // whether it stays within ten times its size and 1 MiB
};

// Entity references in text and in an attribute (8 KB that stand for
// 5 MB), nested three levels deep (1 KB that stand for 10 MB), and three
// references within the bound, the text of whose root element r is
// EntityText three times over.
inline std::vector<DeclaredTextDocument> EntityDocuments()
{
    const std::string declaration = "<!DOCTYPE r [<!ENTITY e '" + EntityText() + "'>]>";
    return {
        {"in text", declaration + "<r>" + Repeated("&e;", 1000) + "</r>", false},
        {"in an attribute", declaration + "<r a='" + Repeated("&e;", 1000) + "'/>", false},
        {"nested",
         "<!DOCTYPE r [<!ENTITY a '" + std::string(1000, 'x') + "'><!ENTITY b '" + Repeated("&a;", 10) +
             "'><!ENTITY c '" + Repeated("&b;", 10) + "'>]><r>" + Repeated("&c;", 100) + "</r>",
         false},
        {"within the bound", declaration + "<r>" + Repeated("&e;", 3) + "</r>", true},
    };
}

} // namespace config_test
