// SPDX-License-Identifier: BSL-1.0
#include <velcore/CBlowFish.h>
#include <velcore/C_CryptTool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Runs the ciphers on several threads at once and compares each result with one computed
// beforehand on a single thread. The first test shares one CBlowFish object; the second gives each
// worker its own C_CryptTool, which shares only the class-wide key that another thread keeps
// resetting. Workers count mismatches in an atomic, and the main thread checks the total after
// joining them.
const int kThreads = 6;

} // namespace

// One object serves several threads at once in every mode and direction;
// each result equals the one computed before on a single thread.
TEST(CryptoThreads, OneBlowFishObjectServesSeveralThreads)
{
    unsigned char key[] = "shared key of the workshop";
    // The length leaves out the literal's terminating zero, so the key is 26 bytes long. The
    // SBlock is the starting chain for CBC and CFB.
    CBlowFish cipher(key, sizeof(key) - 1, SBlock(0x11223344, 0x55667788));
    Bytes input(8 * 37);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<unsigned char>(i * 31 + 7);

    const int modes[] = {CBlowFish::ECB, CBlowFish::CBC, CBlowFish::CFB};
    std::vector<Bytes> expected;
    for (int mode : modes)
    {
        Bytes encrypted(input.size());
        // Encrypts into a separate buffer, while the threads encrypt in place, so both overloads
        // must give the same bytes.
        cipher.Encrypt(input.data(), encrypted.data(), static_cast<unsigned int>(input.size()), mode);
        expected.push_back(encrypted);
    }

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
            {
                // Threads use different modes at the same moment and move on each round: thread 1
                // starts with CBC, then takes CFB, then ECB. A chain value left in the shared
                // object by one call would spoil another's result.
                const int m = (t + round) % 3;
                Bytes buffer = input;
                cipher.Encrypt(buffer.data(), static_cast<unsigned int>(buffer.size()), modes[m]);
                if (buffer != expected[m])
                    ++failures;
                cipher.Decrypt(buffer.data(), static_cast<unsigned int>(buffer.size()), modes[m]);
                if (buffer != input)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// Crypt tool calls on several threads while the host sets the key again.
TEST(CryptoThreads, CryptToolCallsRunWhileTheKeyIsSet)
{
    C_CryptTool tool;
    char reference[32] = {};
    // Must run under the default key, because the setter thread goes back to that key. It also
    // comes before any thread starts, as an early return with a joinable thread would end the
    // process.
    ASSERT_TRUE(tool.Encrypt("diagnostic text", 32, reference));

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread setter([&] {
        while (!stop)
            C_CryptTool::ResetKey();
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            C_CryptTool own;
            for (int round = 0; round < 100; ++round)
            {
                // Zeroed each round because Encrypt keeps old output content beyond the 16
                // encrypted bytes, and all 32 bytes are compared.
                char output[32] = {};
                char text[33];
                if (!own.Encrypt("diagnostic text", 32, output) || std::string(output, 32) != std::string(reference, 32))
                    ++failures;
                if (!own.Decrypt(reinterpret_cast<unsigned char*>(output), 16, text, sizeof(text)) ||
                    std::string(text) != "diagnostic text ")
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Set only after the workers have finished, so the key is being reset during their whole run.
    stop = true;
    setter.join();
    EXPECT_EQ(failures.load(), 0);
}
