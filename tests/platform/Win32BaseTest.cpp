// SPDX-License-Identifier: BSL-1.0
#include <win32/win32.h>

#include "support/PosixOnly.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace {

#if !defined(_WIN32)
// Pins down the Win32 base calls: last error, message texts, bounded formatting, comparison,
// narrowing, handles and ticks. On Windows the tests run against the system's functions, elsewhere
// against the velwin32 layer, and the conditional branches adapt the checks where the two differ.
// Failure checks read GetLastError directly after the failing call, because a later call may
// overwrite the code. This empty class gives the handle test something to register where it does
// not create a mutex.
class PlainObject : public velwin32::KernelObject
{
};
#endif

TEST(Win32Base, LastErrorIsPerThread)
{
    // The threads meet through atomics alone: starting and joining a thread
    // may set the last error itself (it does on Windows).
    std::atomic<int> step{0};
    // Needs no atomic of its own: the thread writes it before storing step 2, and it is read after
    // the join.
    DWORD seenByThread = 0;
    std::thread other([&] {
#if !defined(_WIN32) // on Windows the C++ runtime's thread start may leave a code behind
        EXPECT_EQ(GetLastError(), 0u);
#endif
        // Holds the thread back until the main thread has set its error. The thread's write then
        // comes second and would replace ERROR_ACCESS_DENIED if both shared one slot.
        while (step.load() != 1)
            std::this_thread::yield();
        SetLastError(ERROR_FILE_NOT_FOUND);
        seenByThread = GetLastError();
        step = 2;
    });
    SetLastError(ERROR_ACCESS_DENIED);
    step = 1;
    while (step.load() != 2)
        std::this_thread::yield();
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    other.join();
    EXPECT_EQ(seenByThread, ERROR_FILE_NOT_FOUND);
}

TEST(Win32Base, ErrnoMapsToWindowsCodes)
{
    VELCORE_POSIX_ONLY("errno exists only under our POSIX layer");
#if !defined(_WIN32)
    // 2, 5 and 8 are the Windows codes for file not found, access denied and not enough memory.
    EXPECT_EQ(velwin32::ErrorFromErrno(ENOENT), 2u);
    EXPECT_EQ(velwin32::ErrorFromErrno(EACCES), 5u);
    EXPECT_EQ(velwin32::ErrorFromErrno(ENOMEM), 8u);
    velwin32::SetLastErrorFromErrno(ENOTDIR);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
#endif
}

TEST(Win32Base, FormatMessageAllocatesTheSystemText)
{
    char* text = nullptr;
    // With the allocate flag the buffer argument is the address of a pointer, hence the cast. The
    // call stores a new block there, which the caller releases with LocalFree; the size 0 is then
    // a minimum, not a limit.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                            FORMAT_MESSAGE_FROM_SYSTEM,
                                        nullptr, ERROR_MOD_NOT_FOUND, 0x400, reinterpret_cast<LPSTR>(&text), 0,
                                        nullptr);
    ASSERT_NE(text, nullptr);
#if defined(_WIN32) // Wine's texts are not word for word Windows'
    EXPECT_GT(std::strlen(text), 2u);
    EXPECT_EQ(std::string(text).substr(std::strlen(text) - 2), "\r\n");
#else
    EXPECT_EQ(std::string(text), "The specified module could not be found.\r\n");
#endif
    // The returned length counts the closing line break but not the terminator.
    EXPECT_EQ(length, std::strlen(text));
    EXPECT_EQ(LocalFree(text), nullptr);

    wchar_t* wide = nullptr;
    // 0x1300 combines the same three flags: 0x1000 from system, 0x200 ignore inserts, 0x100
    // allocate.
    ASSERT_GT(FormatMessageW(0x1300, nullptr, 2, 0, reinterpret_cast<LPWSTR>(&wide), 0, nullptr), 0u);
#if defined(_WIN32)
    EXPECT_EQ(std::wstring(wide).substr(std::wcslen(wide) - 2), L"\r\n");
#else
    EXPECT_EQ(std::wstring(wide), L"The system cannot find the file specified.\r\n");
#endif
    LocalFree(wide);

    char* none = nullptr;
    // No text exists for this code, so the call returns 0, leaves the pointer null and there is
    // nothing to free.
    EXPECT_EQ(FormatMessageA(0x1300, nullptr, 0xDEAD, 0, reinterpret_cast<LPSTR>(&none), 0, nullptr), 0u);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);

    char small[8];
    // Without the allocate flag the text must fit the caller's 8 bytes, and the message for code 2
    // is longer.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, small, sizeof small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// Passes its variable arguments on as a va_list. _TRUNCATE makes an overlong text be cut to size -
// 1 characters plus a terminator, with -1 returned.
int Bounded(char* buffer, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = _vsnprintf_s(buffer, size, _TRUNCATE, format, args);
    va_end(args);
    return result;
}

TEST(Win32Base, BoundedFormattingCutsAndTerminates)
{
    char buffer[8];
    // The X filling would expose a missing terminator. The second text, abcdef-12345, has 12
    // characters, of which 7 fit.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(Bounded(buffer, sizeof buffer, "%s", "abc"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(Bounded(buffer, sizeof buffer, "%s-%d", "abcdef", 12345), -1);
    EXPECT_STREQ(buffer, "abcdef-");

    char exact[4];
    std::memset(exact, 'X', sizeof exact);
    // Unlike the call above, this one may leave the buffer unterminated, so the result is compared
    // by length and not as a C string.
    EXPECT_EQ(_snprintf(exact, sizeof exact, "%s", "abcd"), 4);
    EXPECT_EQ(std::string(exact, 4), "abcd") << "no terminator when the text fills the buffer";
    EXPECT_EQ(_snprintf(exact, sizeof exact, "%s", "abcdef"), -1);
}

TEST(Win32Base, CaseInsensitiveComparisons)
{
    EXPECT_EQ(_stricmp("NTVDM.EXE", "ntvdm.exe"), 0);
    EXPECT_NE(_stricmp("a", "b"), 0);
    EXPECT_EQ(_wcsicmp(L"Tool.EXE", L"tool.exe"), 0);
    char* copy = _strdup("text");
    EXPECT_STREQ(copy, "text");
    std::free(copy);
    EXPECT_EQ(_strdup(nullptr), nullptr);
}

TEST(Win32Base, WideToNarrowTruncates)
{
    char out[6];
    std::size_t written = 0;
    // Six bytes hold five characters and the terminator, so tool.exe becomes "tool." and the
    // written count, 6, includes the terminator.
    EXPECT_EQ(wcstombs_s(&written, out, sizeof out, L"tool.exe", _TRUNCATE), STRUNCATE);
    EXPECT_STREQ(out, "tool.");
    EXPECT_EQ(written, 6u);
    EXPECT_EQ(wcstombs_s(&written, out, sizeof out, L"ab", _TRUNCATE), 0);
    EXPECT_STREQ(out, "ab");
}

TEST(Win32Base, UnknownHandlesAreRefused)
{
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x5), 0), WAIT_FAILED);

#if defined(_WIN32)
    HANDLE handle = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(CloseHandle(handle)) << "a handle closes once";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
#else
    // The test does not delete the object itself; after CloseHandle the handle no longer leads to
    // it.
    HANDLE handle = velwin32::RegisterHandle(new PlainObject());
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(velwin32::ObjectFromHandle(handle), nullptr);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(CloseHandle(handle)) << "a handle closes once";
    EXPECT_EQ(velwin32::ObjectFromHandle(handle), nullptr);
#endif
}

TEST(Win32Base, TickCountIsMonotonic)
{
    const ULONGLONG before = GetTickCount64();
    Sleep(20);
    const ULONGLONG after = GetTickCount64();
#if defined(_WIN32)
    // Windows' tick moves in steps of the system timer, and Wine's (kept by
    // its server) falls behind the sleep on a loaded machine.
    EXPECT_GE(after, before);
#else
    // Asks for 15 of the 20 ms slept, which leaves room for a coarse clock.
    EXPECT_GE(after - before, 15u);
#endif
    EXPECT_NE(GetCurrentThreadId(), 0u);
}

} // namespace
