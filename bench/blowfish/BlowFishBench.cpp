// CBlowFish against OpenSSL's Blowfish in the same run, on the same data,
// with the outputs checked equal first:
// - 64 KiB buffers, each mode and direction: ECB against BF_encrypt and
//   BF_decrypt called per block (the block function itself, with the same
//   inlined big-endian loads and stores as ours), CBC against
//   BF_cbc_encrypt, CFB against BF_cfb64_encrypt;
// - 64-byte messages, a 64 KiB buffer's worth a run, each message its own
//   call (what a caller of short texts sees);
// - the key set-up.
// Rounds alternate ours and OpenSSL. The table after the runs gives MB/s of
// both sides' medians, the speed-up (OpenSSL time / ours) of the medians and
// of the bests, and ours in cycles a byte at the core clock measured by a
// chain of dependent additions.
//
// The BF_* functions are deprecated in OpenSSL 3 but are the anchor here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <velcore/CBlowFish.h>

#include <openssl/blowfish.h>

#include "Interleaved.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::size_t kBufferSize = 64 * 1024;
const std::size_t kMessageSize = 64;
unsigned char g_aucKey[16] = {0x4B, 0x65, 0x79, 0x20, 0x6F, 0x66, 0x20, 0x74,
                              0x68, 0x65, 0x20, 0x62, 0x65, 0x6E, 0x63, 0x68};
const unsigned char kIv[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const SBlock kChain(0x01234567, 0x89ABCDEF); // kIv, big-endian

struct Case
{
    const char* mode;
    int ourMode;
    bool encrypt;
    std::size_t message; // bytes a call
};

const Case kCases[] = {
    {"ECB", CBlowFish::ECB, true, kBufferSize},    {"ECB", CBlowFish::ECB, false, kBufferSize},
    {"CBC", CBlowFish::CBC, true, kBufferSize},    {"CBC", CBlowFish::CBC, false, kBufferSize},
    {"CFB", CBlowFish::CFB, true, kBufferSize},    {"CFB", CBlowFish::CFB, false, kBufferSize},
    {"ECB", CBlowFish::ECB, true, kMessageSize},   {"ECB", CBlowFish::ECB, false, kMessageSize},
    {"CBC", CBlowFish::CBC, true, kMessageSize},   {"CBC", CBlowFish::CBC, false, kMessageSize},
    {"CFB", CBlowFish::CFB, true, kMessageSize},   {"CFB", CBlowFish::CFB, false, kMessageSize},
};

std::string CaseName(const Case& c)
{
    return std::string(c.mode) + (c.encrypt ? " encrypt " : " decrypt ") +
           (c.message == kBufferSize ? "64 KiB" : std::to_string(c.message) + " B messages");
}

std::vector<unsigned char> Buffer()
{
    std::vector<unsigned char> buffer(kBufferSize);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<unsigned char>(i * 131 + 17);
    return buffer;
}

inline BF_LONG LoadBig(const unsigned char* p)
{
    BF_LONG v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline void StoreBig(unsigned char* p, BF_LONG v)
{
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

void OursRun(CBlowFish& cipher, const Case& c, unsigned char* data)
{
    for (std::size_t at = 0; at < kBufferSize; at += c.message)
    {
        if (c.encrypt)
            cipher.Encrypt(data + at, static_cast<unsigned int>(c.message), c.ourMode);
        else
            cipher.Decrypt(data + at, static_cast<unsigned int>(c.message), c.ourMode);
    }
}

void OpenSslRun(const BF_KEY& key, const Case& c, unsigned char* data)
{
    const int direction = c.encrypt ? BF_ENCRYPT : BF_DECRYPT;
    for (std::size_t at = 0; at < kBufferSize; at += c.message)
    {
        unsigned char* message = data + at;
        if (c.ourMode == CBlowFish::ECB)
        {
            for (std::size_t i = 0; i < c.message; i += 8)
            {
                BF_LONG block[2] = {LoadBig(message + i), LoadBig(message + i + 4)};
                if (c.encrypt)
                    BF_encrypt(block, &key);
                else
                    BF_decrypt(block, &key);
                StoreBig(message + i, block[0]);
                StoreBig(message + i + 4, block[1]);
            }
        }
        else
        {
            // Each call starts from the same chain, as ours does.
            unsigned char iv[8];
            std::memcpy(iv, kIv, 8);
            if (c.ourMode == CBlowFish::CBC)
                BF_cbc_encrypt(message, message, static_cast<long>(c.message), &key, iv, direction);
            else
            {
                int num = 0;
                BF_cfb64_encrypt(message, message, static_cast<long>(c.message), &key, iv, &num, direction);
            }
        }
    }
}

void Ours(benchmark::State& state, Case c)
{
    CBlowFish cipher(g_aucKey, sizeof(g_aucKey), kChain);
    std::vector<unsigned char> buffer = Buffer();
    for (auto _ : state)
    {
        OursRun(cipher, c, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}

void OpenSsl(benchmark::State& state, Case c)
{
    BF_KEY key;
    BF_set_key(&key, sizeof(g_aucKey), g_aucKey);
    std::vector<unsigned char> buffer = Buffer();
    for (auto _ : state)
    {
        OpenSslRun(key, c, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}

void OurKeySetup(benchmark::State& state)
{
    for (auto _ : state)
    {
        CBlowFish cipher(g_aucKey, sizeof(g_aucKey), SBlock());
        benchmark::DoNotOptimize(&cipher);
    }
}

void OpenSslKeySetup(benchmark::State& state)
{
    BF_KEY key;
    for (auto _ : state)
    {
        BF_set_key(&key, sizeof(g_aucKey), g_aucKey);
        benchmark::DoNotOptimize(&key);
    }
}

// Both sides give the same bytes for every case, and the key set-ups the
// same cipher.
void CheckOutputs()
{
    CBlowFish cipher(g_aucKey, sizeof(g_aucKey), kChain);
    BF_KEY key;
    BF_set_key(&key, sizeof(g_aucKey), g_aucKey);
    for (const Case& c : kCases)
    {
        std::vector<unsigned char> ours = Buffer();
        std::vector<unsigned char> theirs = ours;
        OursRun(cipher, c, ours.data());
        OpenSslRun(key, c, theirs.data());
        velbench::CheckSame(ours == theirs && ours != Buffer(), CaseName(c));
    }
}

// The core clock in GHz: ten dependent additions an iteration take ten
// cycles. The fastest of a few tries, so a lost time slice does not count.
double CoreGigahertz()
{
#if defined(__x86_64__) && defined(__GNUC__)
    double best = 0;
    for (int attempt = 0; attempt < 7; ++attempt)
    {
        const long iterations = 2000000;
        unsigned long x = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < iterations; ++i)
            asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                         "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                         : "+r"(x));
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, iterations * 10.0 / ns);
    }
    return best;
#else
    return 0;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = velbench::TakeRounds(argc, argv);
    CheckOutputs();

    velbench::Comparisons comparisons;
    const auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->MinTime(0.1); };
    for (const Case& c : kCases)
        comparisons.Add(CaseName(c),
                        {{"ours", [c](benchmark::State& s) { Ours(s, c); }},
                         {"OpenSSL", [c](benchmark::State& s) { OpenSsl(s, c); }}},
                        setup);
    comparisons.Add("key set-up", {{"ours", OurKeySetup}, {"OpenSSL", OpenSslKeySetup}}, setup);
    comparisons.Register(rounds);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const double before = CoreGigahertz();
    comparisons.Run();
    const double gigahertz = std::max(before, CoreGigahertz());
    comparisons.PrintSummary();

    std::printf("\n%-30s %10s %10s %10s %10s %10s\n", "",
                "ours MB/s", "OpenSSL", "speed-up", "best s-up", "ours c/B");
    for (const Case& c : kCases)
    {
        const std::string name = CaseName(c);
        const velbench::Samples& ours = comparisons.Find(name, "ours");
        const velbench::Samples& theirs = comparisons.Find(name, "OpenSSL");
        if (ours.ns.empty() || theirs.ns.empty())
            continue;
        const double oursNsPerByte = ours.Median() / kBufferSize;
        std::printf("%-30s %10.1f %10.1f %9.2fx %9.2fx %10.2f\n", name.c_str(), 1e3 / oursNsPerByte,
                    1e3 * kBufferSize / theirs.Median(), theirs.Median() / ours.Median(),
                    theirs.Best() / ours.Best(), oursNsPerByte * gigahertz);
    }
    const velbench::Samples& ourKey = comparisons.Find("key set-up", "ours");
    const velbench::Samples& theirKey = comparisons.Find("key set-up", "OpenSSL");
    if (!ourKey.ns.empty() && !theirKey.ns.empty())
        std::printf("%-30s %10.2f %10.2f %9.2fx %9.2fx  (us a set-up)\n", "key set-up", ourKey.Median() / 1e3,
                    theirKey.Median() / 1e3, theirKey.Median() / ourKey.Median(), theirKey.Best() / ourKey.Best());
    std::printf("(medians of %d interleaved rounds; core clock %.2f GHz by a dependent-add chain)\n", rounds,
                gigahertz);
    benchmark::Shutdown();
    return 0;
}
