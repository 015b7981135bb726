// SPDX-License-Identifier: BSL-1.0
// A second process for the mutex tests.
//   velcore_mutex_probe try NAME   opens NAME and tries to acquire it at once
//   velcore_mutex_probe hold NAME  opens NAME, acquires it and ends owning it
// Exit code: 0 acquired, 1 busy, 2 acquired as abandoned, 3 NAME did not
// exist before, 4 failure.
#include <win32/win32.h>

#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 4;
    const std::string narrow = argv[2];
    const std::wstring name(narrow.begin(), narrow.end());
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex)
        return 4;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
    {
        CloseHandle(mutex);
        return 3;
    }
    const bool hold = std::strcmp(argv[1], "hold") == 0;
    switch (WaitForSingleObject(mutex, hold ? INFINITE : 0))
    {
    case WAIT_OBJECT_0:
        if (hold)
            return 0; // ends without releasing: the mutex is abandoned
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return 0;
    case WAIT_ABANDONED:
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return 2;
    case WAIT_TIMEOUT:
        CloseHandle(mutex);
        return 1;
    default:
        return 4;
    }
}
