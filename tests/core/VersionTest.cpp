// SPDX-License-Identifier: BSL-1.0
#include <velcore/Version.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

// The library a test runs with is the one its headers describe, and the
// macros agree with one another.
TEST(Version, LibraryMatchesHeaders)
{
    const std::string parts = std::to_string(VELCORE_VERSION_MAJOR) + "." + std::to_string(VELCORE_VERSION_MINOR) +
                              "." + std::to_string(VELCORE_VERSION_PATCH);
    EXPECT_EQ(parts, VELCORE_VERSION_STRING);
    EXPECT_EQ(std::string(GetVelcoreVersion()), VELCORE_VERSION_STRING);
    EXPECT_EQ(GetVelcoreVersionNumber(), VELCORE_VERSION);
}

#if defined(_WIN32)
namespace {

// The version resource of a file: its fixed part and two of its texts.
struct S_VersionResource
{
    bool m_bFound = false;
    DWORD m_dwFileVersionMS = 0;
    DWORD m_dwFileVersionLS = 0;
    std::string m_sProductName;
    std::string m_sFileVersion;
};

S_VersionResource ReadVersionResource(const std::string& path)
{
    S_VersionResource resource;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0)
        return resource;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        return resource;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return resource;
    resource.m_bFound = true;
    resource.m_dwFileVersionMS = fixed->dwFileVersionMS;
    resource.m_dwFileVersionLS = fixed->dwFileVersionLS;
    char* text = nullptr;
    if (VerQueryValueA(data.data(), "\\StringFileInfo\\040904E4\\ProductName", reinterpret_cast<void**>(&text), &length) && text)
        resource.m_sProductName = text;
    if (VerQueryValueA(data.data(), "\\StringFileInfo\\040904E4\\FileVersion", reinterpret_cast<void**>(&text), &length) && text)
        resource.m_sFileVersion = text;
    return resource;
}

// The file of a loaded DLL, by its name.
std::string ModuleFile(const char* name)
{
    char path[MAX_PATH] = {};
    HMODULE module = GetModuleHandleA(name);
    if (module)
        GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

} // namespace
#endif

// Each DLL and the tool say, in their version resource, which product and
// version they are: the one the headers describe.
TEST(Version, BinariesCarryTheVersionInTheirResource)
{
#if !defined(_WIN32)
    GTEST_SKIP() << "Windows only: version resources are a part of Windows binaries";
#else
    // This program runs with both DLLs loaded.
    std::vector<std::string> files = {ModuleFile("libvelcore.dll"), ModuleFile("libvelcore_platform.dll")};
#if defined(VELCORE_TEST_TOOL_PROGRAM)
    files.push_back(VELCORE_TEST_TOOL_PROGRAM);
#endif
    const DWORD major = VELCORE_VERSION_MAJOR, minor = VELCORE_VERSION_MINOR, patch = VELCORE_VERSION_PATCH;
    for (const std::string& file : files)
    {
        const S_VersionResource resource = ReadVersionResource(file);
        ASSERT_FALSE(file.empty());
        ASSERT_TRUE(resource.m_bFound) << file;
        EXPECT_EQ(resource.m_dwFileVersionMS, (major << 16) | minor) << file;
        EXPECT_EQ(resource.m_dwFileVersionLS, patch << 16) << file;
        EXPECT_EQ(resource.m_sProductName, "velcore") << file;
        EXPECT_EQ(resource.m_sFileVersion, VELCORE_VERSION_STRING) << file;
    }
#endif
}
