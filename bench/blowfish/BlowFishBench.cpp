// SPDX-License-Identifier: BSL-1.0
// CBlowFish against other Blowfish implementations in the same run, on the
// same data, with the outputs checked equal first: OpenSSL always,
// libgcrypt and Crypto++ where the build found them (BlowFishPeer.h).
// - 64 KiB buffers, each mode and direction;
// - 64-byte messages, a 64 KiB buffer's worth a run, each message its own
//   call (what a caller of short texts sees);
// - the key set-up, the key's first byte changing from one set-up to the
//   next.
// Buffers are processed in place, so each run works on new data. Rounds
// alternate ours and the peers. The table after the runs gives ours in MB/s
// and in cycles a byte at the core clock measured by a chain of dependent
// additions, and for each peer the time of ours / the peer's time, of the
// medians and of the bests.
#include <velcore/CBlowFish.h>

#include "BlowFishPeer.h"
#include "Interleaved.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace velbench {

const unsigned char kIv[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

std::vector<PeerMaker> Peers()
{
    std::vector<PeerMaker> peers{{"OpenSSL", MakeOpenSslPeer}};
#if defined(VELBENCH_HAVE_GCRYPT)
    peers.push_back({"libgcrypt", MakeGcryptPeer});
#endif
#if defined(VELBENCH_HAVE_CRYPTOPP)
    peers.push_back({"Crypto++", MakeCryptoppPeer});
#endif
    return peers;
}

} // namespace velbench

namespace {

using velbench::BlowFishCase;
using velbench::kBufferSize;
using velbench::kKeySize;
using velbench::kMessageSize;
using velbench::Mode;
using velbench::PeerMaker;

const unsigned char kKey[kKeySize] = {0x4B, 0x65, 0x79, 0x20, 0x6F, 0x66, 0x20, 0x74,
                                      0x68, 0x65, 0x20, 0x62, 0x65, 0x6E, 0x63, 0x68};
const SBlock kChain(0x01234567, 0x89ABCDEF); // kIv, big-endian

const BlowFishCase kCases[] = {
    {Mode::ECB, true, kBufferSize},  {Mode::ECB, false, kBufferSize},  {Mode::CBC, true, kBufferSize},
    {Mode::CBC, false, kBufferSize}, {Mode::CFB, true, kBufferSize},   {Mode::CFB, false, kBufferSize},
    {Mode::ECB, true, kMessageSize}, {Mode::ECB, false, kMessageSize}, {Mode::CBC, true, kMessageSize},
    {Mode::CBC, false, kMessageSize}, {Mode::CFB, true, kMessageSize}, {Mode::CFB, false, kMessageSize},
};

int OurMode(Mode mode)
{
    switch (mode)
    {
    case Mode::CBC:
        return CBlowFish::CBC;
    case Mode::CFB:
        return CBlowFish::CFB;
    default:
        return CBlowFish::ECB;
    }
}

std::string CaseName(const BlowFishCase& c)
{
    static const char* const modes[] = {"ECB", "CBC", "CFB"};
    return std::string(modes[static_cast<int>(c.mode)]) + (c.encrypt ? " encrypt " : " decrypt ") +
           (c.message == kBufferSize ? "64 KiB" : std::to_string(c.message) + " B messages");
}

std::vector<unsigned char> Buffer()
{
    std::vector<unsigned char> buffer(kBufferSize);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<unsigned char>(i * 131 + 17);
    return buffer;
}

CBlowFish OurCipher()
{
    unsigned char key[kKeySize];
    std::memcpy(key, kKey, kKeySize);
    return CBlowFish(key, kKeySize, kChain);
}

void OursRun(CBlowFish& cipher, const BlowFishCase& c, unsigned char* data)
{
    for (std::size_t at = 0; at < kBufferSize; at += c.message)
    {
        if (c.encrypt)
            cipher.Encrypt(data + at, static_cast<unsigned int>(c.message), OurMode(c.mode));
        else
            cipher.Decrypt(data + at, static_cast<unsigned int>(c.message), OurMode(c.mode));
    }
}

void Ours(benchmark::State& state, BlowFishCase c)
{
    CBlowFish cipher = OurCipher();
    std::vector<unsigned char> buffer = Buffer();
    for (auto _ : state)
    {
        OursRun(cipher, c, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}

void Peer(benchmark::State& state, const PeerMaker& maker, BlowFishCase c)
{
    std::unique_ptr<velbench::BlowFishPeer> peer = maker.make();
    peer->Prepare(c, kKey);
    std::vector<unsigned char> buffer = Buffer();
    for (auto _ : state)
    {
        peer->Run(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}

void OurKeySetup(benchmark::State& state)
{
    unsigned char key[kKeySize];
    std::memcpy(key, kKey, kKeySize);
    unsigned char counter = 0;
    for (auto _ : state)
    {
        key[0] = counter++;
        CBlowFish cipher(key, kKeySize, SBlock());
        benchmark::DoNotOptimize(&cipher);
    }
}

void PeerKeySetup(benchmark::State& state, const PeerMaker& maker)
{
    std::unique_ptr<velbench::BlowFishPeer> peer = maker.make();
    unsigned char key[kKeySize];
    std::memcpy(key, kKey, kKeySize);
    unsigned char counter = 0;
    for (auto _ : state)
    {
        key[0] = counter++;
        peer->SetUpKey(key);
        benchmark::ClobberMemory();
    }
}

// Every peer gives our bytes for every case.
void CheckOutputs(const std::vector<PeerMaker>& peers)
{
    CBlowFish cipher = OurCipher();
    for (const BlowFishCase& c : kCases)
    {
        std::vector<unsigned char> ours = Buffer();
        OursRun(cipher, c, ours.data());
        velbench::CheckSame(ours != Buffer(), CaseName(c) + ": ours changed nothing");
        for (const PeerMaker& maker : peers)
        {
            std::unique_ptr<velbench::BlowFishPeer> peer = maker.make();
            peer->Prepare(c, kKey);
            std::vector<unsigned char> theirs = Buffer();
            peer->Run(theirs.data());
            velbench::CheckSame(ours == theirs, CaseName(c) + ", " + maker.name);
        }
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

// ours / the peer's time of the medians and of the bests, "-" without data.
std::string Ratios(const velbench::Samples& ours, const velbench::Samples& theirs)
{
    if (ours.ns.empty() || theirs.ns.empty())
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f / %.2f", ours.Median() / theirs.Median(), ours.Best() / theirs.Best());
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = velbench::TakeRounds(argc, argv);
    const std::vector<PeerMaker> peers = velbench::Peers();
    CheckOutputs(peers);

    velbench::Comparisons comparisons;
    const auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->MinTime(0.1); };
    for (const BlowFishCase& c : kCases)
    {
        std::vector<velbench::Side> sides{{"ours", [c](benchmark::State& s) { Ours(s, c); }}};
        for (const PeerMaker& maker : peers)
            sides.push_back({maker.name, [maker, c](benchmark::State& s) { Peer(s, maker, c); }});
        comparisons.Add(CaseName(c), sides, setup);
    }
    std::vector<velbench::Side> keySides{{"ours", OurKeySetup}};
    for (const PeerMaker& maker : peers)
        keySides.push_back({maker.name, [maker](benchmark::State& s) { PeerKeySetup(s, maker); }});
    comparisons.Add("key set-up", keySides, setup);
    comparisons.Register(rounds);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const double before = CoreGigahertz();
    comparisons.Run();
    const double gigahertz = std::max(before, CoreGigahertz());
    comparisons.PrintSummary();

    std::printf("\n%-27s %9s %8s", "", "ours MB/s", "ours c/B");
    for (const PeerMaker& maker : peers)
        std::printf(" %16s", maker.name.c_str());
    std::printf("\n");
    for (const BlowFishCase& c : kCases)
    {
        const std::string name = CaseName(c);
        const velbench::Samples& ours = comparisons.Find(name, "ours");
        if (ours.ns.empty())
            continue;
        const double oursNsPerByte = ours.Median() / kBufferSize;
        std::printf("%-27s %9.1f %8.2f", name.c_str(), 1e3 / oursNsPerByte, oursNsPerByte * gigahertz);
        for (const PeerMaker& maker : peers)
            std::printf(" %16s", Ratios(ours, comparisons.Find(name, maker.name)).c_str());
        std::printf("\n");
    }
    const velbench::Samples& ourKey = comparisons.Find("key set-up", "ours");
    if (!ourKey.ns.empty())
    {
        std::printf("%-27s %9.2f %8s", "key set-up (us)", ourKey.Median() / 1e3, "");
        for (const PeerMaker& maker : peers)
            std::printf(" %16s", Ratios(ourKey, comparisons.Find("key set-up", maker.name)).c_str());
        std::printf("\n");
    }
    std::printf("(peers: time of ours / the peer's, of the medians / of the bests of %d interleaved rounds,\n"
                " below 1 means ours is faster; core clock %.2f GHz by a dependent-add chain)\n",
                rounds, gigahertz);
    benchmark::Shutdown();
    return 0;
}
