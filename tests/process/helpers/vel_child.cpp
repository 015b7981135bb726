// SPDX-License-Identifier: BSL-1.0
// A child process for the tests.
//   vel_child sleep MS          sleeps MS milliseconds (-1: until killed), exits 0
//   vel_child exit CODE [MS]    sleeps MS milliseconds (default 0), exits CODE
//   vel_child args FILE ARG...  writes its working directory and its
//                               arguments after FILE to FILE, each ended by
//                               a NUL, then exits 0
//   vel_child fds FILE          writes the numbers of its open descriptors
//                               above 2 to FILE, one a line (not on Windows,
//                               whose handles are no numbered descriptors)
//   vel_child env FILE NAME     writes the value of NAME (or "<unset>")
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#if !defined(_WIN32)
#include <dirent.h>
#endif

namespace {

void SleepFor(long milliseconds)
{
    if (milliseconds < 0)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int Write(const char* path, const std::string& content)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return 100;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "sleep" && argc > 2)
    {
        SleepFor(std::atol(argv[2]));
        return 0;
    }
    if (mode == "exit" && argc > 2)
    {
        SleepFor(argc > 3 ? std::atol(argv[3]) : 0);
        return std::atoi(argv[2]);
    }
    if (mode == "args" && argc > 2)
    {
        std::error_code error;
        const std::filesystem::path cwd = std::filesystem::current_path(error);
        std::string content = error ? "?" : cwd.string();
        content += '\0';
        for (int i = 3; i < argc; ++i)
        {
            content += argv[i];
            content += '\0';
        }
        return Write(argv[2], content);
    }
#if !defined(_WIN32)
    if (mode == "fds" && argc > 2)
    {
        std::string content;
        DIR* fds = opendir("/proc/self/fd");
        const int own = fds ? dirfd(fds) : -1;
        while (const dirent* entry = fds ? readdir(fds) : nullptr)
        {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] != '.' && fd > 2 && fd != own)
                content += std::to_string(fd) + "\n";
        }
        if (fds)
            closedir(fds);
        return Write(argv[2], content);
    }
#endif
    if (mode == "env" && argc > 3)
    {
        const char* value = std::getenv(argv[3]);
        return Write(argv[2], value ? value : "<unset>");
    }
    std::fprintf(stderr, "vel_child: unknown mode\n");
    return 99;
}
