// The library loader with a path that is not plain ASCII, under the "C"
// and a UTF-8 locale: the host's path is Windows-1252, the file system's
// UTF-8.
#include "config/ConfigTestFiles.h"
#include "support/CapturingChannel.h"

#include <velcore/C_LibraryRunTimeLinker.h>

#include <gtest/gtest.h>

#include <string>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

#if defined(_WIN32)
// Windows-1252 text at the operating-system seam is converted by our POSIX
// layer; on Windows the system holds the ANSI text itself.
TEST(AnsiPath, ConvertedAtTheSeamByThePosixLayerOnly)
{
    GTEST_SKIP() << "POSIX only: our layer converts Windows-1252 at the seam; Windows holds ANSI text itself";
}
#else

using velcore_test::CapturingChannel;

class Loader : public C_LibraryRunTimeLinker
{
public:
    using C_LibraryRunTimeLinker::GetLibFileName;
    using C_LibraryRunTimeLinker::LoadProc;
};

TEST(AnsiPath, LibraryInAFolderNamedInWindows1252LoadsByThatPath)
{
    config_test::TempDir dir;
    ASSERT_EQ(mkdir((dir.Path() + "/\xC3\xA9").c_str(), 0755), 0);
    config_test::WriteFile(dir.Path() + "/\xC3\xA9/fixture.so", config_test::ReadFile(VELCORE_FIXTURE_LIBRARY));
    const std::string ansi = dir.Path() + "/\xE9/fixture.so";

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
    EXPECT_FALSE(loader.LoadLib((dir.Path() + "/\xC3\xA9/fixture.so").c_str()));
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

#endif

} // namespace
