// SPDX-License-Identifier: BSL-1.0
// The library loader with a path that is not plain ASCII, under the "C"
// and a UTF-8 locale: the host's path is Windows-1252, the file system's
// UTF-8.
#include "config/ConfigTestFiles.h"
#include "support/CapturingChannel.h"

#include <velcore/C_LibraryRunTimeLinker.h>

#include <Poco/File.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <string>

namespace {


using velcore_test::CapturingChannel;

class Loader : public C_LibraryRunTimeLinker
{
public:
    using C_LibraryRunTimeLinker::GetLibFileName;
    using C_LibraryRunTimeLinker::LoadProc;
};

TEST(AnsiPath, LibraryInAFolderNamedInWindows1252LoadsByThatPath)
{
    // Poco takes UTF-8 names on every system; the library takes the host's.
    config_test::TempDir dir;
    const std::string folder = Poco::Path(dir.Path()).append("\xC3\xA9").toString();
    Poco::File(folder).createDirectory();
    Poco::File(VELCORE_FIXTURE_LIBRARY).copyTo(Poco::Path(folder).append("fixture.so").toString());
    const std::string utf8 = Poco::Path(folder).append("fixture.so").toString();
    const std::string ansi = Poco::Path(dir.Path()).append("\xE9").append("fixture.so").toString();

    Loader loader;
    ASSERT_TRUE(loader.LoadLib(ansi.c_str()));
    // FARPROC names no signature: the cast goes through void (*)().
    auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(loader.LoadProc("velcore_fixture_answer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    char name[512];
    loader.GetLibFileName(name);
    EXPECT_EQ(std::string(name), ansi) << "the name as the host gave it";
    loader.UnloadLib();

    // The UTF-8 spelling names another file for a host of this code page.
    CapturingChannel::Ptr log = CapturingChannel::Install();
    EXPECT_FALSE(loader.LoadLib(utf8.c_str()));
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_NE(log->Lines()[0].m_sText.find("failed Error 126: "), std::string::npos) << log->Lines()[0].m_sText;
}

TEST(AnsiPath, FailureLineIsCutAtWholeCharacters)
{
    // "LoadLibrary(" and 86 more characters: the cut falls right after the
    // e acute, which is one byte of the name, whole.
    const std::string name = "/" + std::string(85, 'n') + "\xE9.so";
    CapturingChannel::Ptr log = CapturingChannel::Install();
    Loader loader;
    EXPECT_FALSE(loader.LoadLib(name.c_str()));
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].m_sText,
              "C_LibraryRunTimeLinker::LoadLib: LoadLibrary(/" + std::string(85, 'n') + "\xE9\n");
}

} // namespace
