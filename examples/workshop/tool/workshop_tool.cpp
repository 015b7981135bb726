// SPDX-License-Identifier: BSL-1.0
// A small external diagnostic tool for the demo: it works for the number of
// seconds given as its argument (default 2), then exits with status 0.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 2;
    std::this_thread::sleep_for(std::chrono::seconds(seconds > 0 && seconds < 60 ? seconds : 2));
    return 0;
}
