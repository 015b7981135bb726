// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_LibraryRunTimeLinker.h>

#include <win32/win32.h>

#include <Poco/Process.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A name of its own for each test and run.
std::wstring Name(const char* test)
{
    // The process id keeps runs side by side apart and the suffix keeps tests apart: process 4120
    // with "abandon" gives velcore-test-4120-abandon.
    const std::string name = "velcore-test-" + std::to_string(Poco::Process::id()) + "-" + test;
    // Widens one char at a time, which holds only for ASCII. Probe() narrows the name the same
    // way, and the probe process widens it again to reach the same mutex.
    return std::wstring(name.begin(), name.end());
}

// Runs the probe process on name; its exit code.
int Probe(const char* mode, const std::wstring& name)
{
    std::vector<std::string> args{mode, std::string(name.begin(), name.end())};
    Poco::ProcessHandle process = Poco::Process::launch(VELCORE_MUTEX_PROBE, args);
    // Blocks until the probe ends. In "hold" mode the probe waits without limit, so a caller that
    // owns the mutex would hang here.
    return process.wait();
}

// The values must match the probe's exit codes. Its failure code, 4, has no name here, so it fails
// every comparison.
enum ProbeResult
{
    kAcquired = 0,
    kBusy = 1,
    kAbandoned = 2,
    kDidNotExist = 3
};

// Ownership belongs to a thread, so a wait on the owning thread would succeed again. A new thread
// shows whether the mutex is really taken.
DWORD WaitFromOtherThread(HANDLE mutex, DWORD milliseconds, bool release)
{
    DWORD result = WAIT_FAILED;
    std::thread([&] {
        result = WaitForSingleObject(mutex, milliseconds);
        // Without the release, a thread that acquired the mutex would end as its owner and leave
        // it abandoned for the next waiter.
        if (release && result == WAIT_OBJECT_0)
            ReleaseMutex(mutex);
    }).join();
    return result;
}

TEST(LibraryMutex, ExcludesASecondProcess)
{
    C_LibraryRunTimeLinker linker;
    const std::wstring name = Name("exclusion");
    HANDLE mutex = linker.CreateLibraryMutex(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    EXPECT_EQ(Probe("try", name), kBusy);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(Probe("try", name), kAcquired);
    // WAIT_OBJECT_0 and not WAIT_ABANDONED, since a probe in "try" mode releases before it ends.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(mutex));

    // With its last handle closed the name is gone.
    EXPECT_EQ(Probe("try", name), kDidNotExist);
}

TEST(LibraryMutex, AnOwnerThatEndsAbandonsIt)
{
    const std::wstring name = Name("abandon");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);

    // The handle opened above must stay open: it makes the name exist for the probe, and it keeps
    // the mutex alive once the probe has ended as owner.
    EXPECT_EQ(Probe("hold", name), kAcquired);
    EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
    // Whoever received the abandoned mutex owns it.
    EXPECT_EQ(WaitFromOtherThread(mutex, 0, false), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));

    // The same with a thread of this process. Its plain WAIT_OBJECT_0 also shows that the release
    // above cleared the abandoned state.
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0); }).join();
    EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST(LibraryMutex, RecursiveForItsOwnerOnly)
{
    for (const bool named : {true, false})
    {
        const std::wstring name = Name("recursive");
        HANDLE mutex = CreateMutexW(nullptr, TRUE, named ? name.c_str() : nullptr);
        ASSERT_NE(mutex, nullptr);
        // Creation as owner counts one and this wait makes it two, so two releases free the mutex
        // and a third fails.
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitFromOtherThread(mutex, 50, false), WAIT_TIMEOUT);

        DWORD foreignRelease = 0;
        std::thread([&] {
            ReleaseMutex(mutex);
            // The last error is kept per thread, so it is read before the thread ends.
            foreignRelease = GetLastError();
        }).join();
        EXPECT_EQ(foreignRelease, ERROR_NOT_OWNER);

        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitFromOtherThread(mutex, 0, false), WAIT_TIMEOUT); // still held once
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
        EXPECT_EQ(WaitFromOtherThread(mutex, 1000, true), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(mutex));
    }
}

TEST(LibraryMutex, OpeningAnExistingName)
{
    const std::wstring name = Name("existing");
    HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // Our layer has one namespace, whatever the prefix; on Windows a bare
    // name lives in the session's namespace, Local\, and Global\ is apart.
#if defined(_WIN32)
    const std::wstring sameName = L"Local\\" + name;
    HANDLE global = CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "Global\\ is another namespace";
    EXPECT_TRUE(CloseHandle(global));
#else
    const std::wstring sameName = L"Global\\" + name;
#endif
    HANDLE second = nullptr;
    DWORD opened = 0;
    // On a thread of its own: had the open given ownership, that thread would have ended as owner
    // and the wait on first would return WAIT_ABANDONED.
    std::thread([&] {
        // Initial ownership is only for the creator.
        second = CreateMutexW(nullptr, TRUE, sameName.c_str());
        opened = GetLastError();
    }).join();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(opened, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    // Taken through first, busy through second, then released through second: both handles lead to
    // one mutex.
    EXPECT_EQ(WaitFromOtherThread(second, 0, false), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(second));
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));

    // Success instead of ERROR_ALREADY_EXISTS shows that the name went with its last handle.
    HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(again));

    struct Case
    {
        std::wstring name;
        DWORD code;
    };
    // Windows looks for a directory "a" in the namespace; our layer refuses
    // the name itself, and a name longer than the system's shared objects
    // take (Windows takes one of 300 characters).
    const Case cases[] = {
#if defined(_WIN32)
        {L"Local\\a\\b", ERROR_PATH_NOT_FOUND},
#else
        {L"Local\\a\\b", ERROR_BAD_PATHNAME},
        {std::wstring(300, L'm'), ERROR_FILENAME_EXCED_RANGE},
#endif
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CreateMutexW(nullptr, FALSE, c.name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.code);
    }
    EXPECT_FALSE(ReleaseMutex(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
