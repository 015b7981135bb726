// SPDX-License-Identifier: BSL-1.0
#include "config/ConfigTestFiles.h"
#include "support/CapturingChannel.h"

#include <velcore/C_LibraryRunTimeLinker.h>
#include <velcore/ToWideString.h>

#include <win32/win32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace {

using velcore_test::CapturingChannel;

static_assert(!std::is_copy_constructible<C_LibraryRunTimeLinker>::value &&
                  !std::is_copy_assignable<C_LibraryRunTimeLinker>::value,
              "a copy would free the module twice");

const std::string kSource = ".\\src\\C_LibraryRunTimeLinker";

// The error of a module handle that names no loaded module: Windows says
// the module is not found, our POSIX layer that the handle is invalid.
#if defined(_WIN32)
const DWORD kUnknownModule = ERROR_MOD_NOT_FOUND;
#else
const DWORD kUnknownModule = ERROR_INVALID_HANDLE;
#endif
const char* const kFixture = VELCORE_FIXTURE_LIBRARY;

// An entry point as its real type. FARPROC names no signature: the cast
// goes through void (*)(), the generic function pointer.
template <typename Function>
Function EntryPoint(FARPROC proc)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

// A host's loader: reaches the protected queries.
class FixtureLoader : public C_LibraryRunTimeLinker
{
public:
    using C_LibraryRunTimeLinker::C_LibraryRunTimeLinker;
    using C_LibraryRunTimeLinker::GetLibFileName;
    using C_LibraryRunTimeLinker::IsLibLoaded;
    using C_LibraryRunTimeLinker::LoadProc;

    int Answer() const
    {
        auto answer = EntryPoint<int (*)()>(LoadProc("velcore_fixture_answer"));
        return answer ? answer() : -1;
    }
};

TEST(LibraryRunTimeLinker, LoadsByPathAndFindsEntryPoints)
{
    auto channel = CapturingChannel::Install();
    FixtureLoader loader(kFixture);
    ASSERT_TRUE(loader.IsLibLoaded());
    EXPECT_EQ(loader.Answer(), 42);
    auto add = EntryPoint<int (*)(int, int)>(loader.LoadProc("velcore_fixture_add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(40, 2), 42);
    EXPECT_EQ(loader.LoadProc("velcore_fixture_missing"), nullptr);

    // A second load is refused silently; the first library stays.
    EXPECT_FALSE(loader.LoadLib(kFixture));
    EXPECT_EQ(loader.Answer(), 42);
    EXPECT_TRUE(channel->Lines().empty());

    char name[512];
    loader.GetLibFileName(name);
    EXPECT_STREQ(name, kFixture);
    EXPECT_TRUE(loader.GetLibFileName(name, sizeof name));
    EXPECT_STREQ(name, kFixture);
    char small[8];
    std::memset(small, 'X', sizeof small);
    EXPECT_FALSE(loader.GetLibFileName(small, 5));
    EXPECT_EQ(std::string(small), std::string(kFixture, 4));
    EXPECT_EQ(small[5], 'X');

    loader.UnloadLib();
    EXPECT_FALSE(loader.IsLibLoaded());
    EXPECT_EQ(loader.LoadProc("velcore_fixture_answer"), nullptr);
    loader.GetLibFileName(name);
    EXPECT_STREQ(name, "");
    loader.UnloadLib();
    EXPECT_TRUE(loader.LoadLib(kFixture));
    EXPECT_EQ(loader.Answer(), 42);
}

TEST(LibraryRunTimeLinker, FailedLoadLogsNameCodeAndSystemText)
{
    struct Case
    {
        std::string name;
        std::string line;
    };
    const std::string longName = "/missing/" + std::string(200, 'n') + ".so";
#if defined(_WIN32)
    // The system's own text of the error, in the system's language.
    char* text = nullptr;
    FormatMessageA(0x1300, nullptr, ERROR_MOD_NOT_FOUND, 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    const std::string notFound = text;
    LocalFree(text);
#else
    const std::string notFound = "The specified module could not be found.\r\n";
#endif
    const Case cases[] = {
        {"velcore_missing.so",
         "C_LibraryRunTimeLinker::LoadLib: LoadLibrary(velcore_missing.so) failed Error 126: " + notFound + "\n"},
        {"/none/lib.so", "C_LibraryRunTimeLinker::LoadLib: LoadLibrary(/none/lib.so) failed Error 126: " + notFound + "\n"},
        // Cut to the 99 characters the message holds.
        {longName, "C_LibraryRunTimeLinker::LoadLib: " + ("LoadLibrary(" + longName).substr(0, 99) + "\n"},
    };
    for (const Case& c : cases)
    {
        auto channel = CapturingChannel::Install();
        FixtureLoader loader;
        EXPECT_FALSE(loader.LoadLib(c.name.c_str()));
        EXPECT_FALSE(loader.IsLibLoaded());
        const auto lines = channel->Lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].m_sSource, kSource);
        EXPECT_EQ(lines[0].m_sText, c.line);
    }
}

// A failed load must report, not show an error box (a damaged DLL, a drive
// without its medium) that blocks a host nobody watches: the load runs with
// the thread's error boxes off, and the thread's own mode comes back.
TEST(LibraryRunTimeLinker, LoadsWithoutErrorBoxesAndRestoresTheThreadsMode)
{
    const DWORD noBoxes = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    for (const DWORD before : {DWORD{0}, DWORD{SEM_NOGPFAULTERRORBOX}})
    {
        DWORD saved = 0;
        ASSERT_TRUE(SetThreadErrorMode(before, &saved));
        {
            FixtureLoader loader(kFixture);
            ASSERT_TRUE(loader.IsLibLoaded());
            auto modeAtLoad = EntryPoint<unsigned long (*)()>(loader.LoadProc("velcore_fixture_error_mode_at_load"));
            ASSERT_NE(modeAtLoad, nullptr);
            EXPECT_EQ(modeAtLoad() & noBoxes, noBoxes) << "mode before " << before;
            EXPECT_EQ(GetThreadErrorMode(), before);
        }
        FixtureLoader missing;
        EXPECT_FALSE(missing.LoadLib("velcore_missing.so"));
        EXPECT_EQ(GetThreadErrorMode(), before) << "after a failed load";
        SetThreadErrorMode(saved, nullptr);
    }
}

TEST(LibraryRunTimeLinker, MovesTransferTheOneLoad)
{
    // An independent load of the fixture: it must survive the loaders.
    const std::wstring wide = ToWideString(kFixture);
    HMODULE own = LoadLibraryExW(wide.c_str(), nullptr, 0);
    ASSERT_NE(own, nullptr);
    {
        FixtureLoader first(kFixture);
        FixtureLoader second(std::move(first));
        EXPECT_FALSE(first.IsLibLoaded());
        EXPECT_EQ(second.Answer(), 42);
        FixtureLoader third;
        third = std::move(second);
        EXPECT_FALSE(second.IsLibLoaded());
        EXPECT_EQ(third.Answer(), 42);
        char name[512];
        third.GetLibFileName(name);
        EXPECT_STREQ(name, kFixture);
    }
    // Had a loader freed the library twice, this last load would be gone.
    EXPECT_NE(GetProcAddress(own, "velcore_fixture_answer"), nullptr);
    EXPECT_TRUE(FreeLibrary(own));
    EXPECT_FALSE(FreeLibrary(own));
    EXPECT_EQ(GetLastError(), kUnknownModule);
}

TEST(LibraryRunTimeLinker, LoaderErrorCodes)
{
    config_test::TempDir dir;
    config_test::WriteFile(dir.File("text.so"), "not a library, but long enough to have an ELF header's size\n");
    struct Case
    {
        std::string name;
        DWORD code;
    };
    const Case cases[] = {
        {dir.File("absent.so"), ERROR_MOD_NOT_FOUND},
        {"", ERROR_MOD_NOT_FOUND},
        {dir.File("text.so"), ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases)
    {
        const std::wstring wide = ToWideString(c.name);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.code) << c.name;
    }
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&dir), "x"), nullptr);
    EXPECT_EQ(GetLastError(), kUnknownModule);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

} // namespace
