// CBlowFish against OpenSSL's BF_ecb_encrypt, BF_cbc_encrypt and
// BF_cfb64_encrypt on 64 KiB buffers, each mode and direction, and the key
// set-up of both. After the runs a table gives MB/s (key set-ups per second
// for the set-up) of both and the ratio ours / OpenSSL.
//
// The BF_* functions are deprecated in OpenSSL 3 but are the anchor here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <velcore/CBlowFish.h>

#include <openssl/blowfish.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const std::size_t kBufferSize = 64 * 1024;
unsigned char g_aucKey[16] = {0x4B, 0x65, 0x79, 0x20, 0x6F, 0x66, 0x20, 0x74,
                              0x68, 0x65, 0x20, 0x62, 0x65, 0x6E, 0x63, 0x68};
const unsigned char kIv[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

struct Case
{
    const char* mode;
    int ourMode;
    bool encrypt;
};

const Case kCases[] = {
    {"ECB", CBlowFish::ECB, true}, {"ECB", CBlowFish::ECB, false}, {"CBC", CBlowFish::CBC, true},
    {"CBC", CBlowFish::CBC, false}, {"CFB", CBlowFish::CFB, true}, {"CFB", CBlowFish::CFB, false},
};

std::string CaseName(const Case& c)
{
    return std::string(c.mode) + (c.encrypt ? " encrypt" : " decrypt");
}

std::vector<unsigned char> Buffer()
{
    std::vector<unsigned char> buffer(kBufferSize);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<unsigned char>(i * 131 + 17);
    return buffer;
}

void Ours(benchmark::State& state, Case c)
{
    CBlowFish cipher(g_aucKey, sizeof(g_aucKey), SBlock(0x01234567, 0x89ABCDEF));
    std::vector<unsigned char> buffer = Buffer();
    for (auto _ : state)
    {
        if (c.encrypt)
            cipher.Encrypt(buffer.data(), static_cast<unsigned int>(buffer.size()), c.ourMode);
        else
            cipher.Decrypt(buffer.data(), static_cast<unsigned int>(buffer.size()), c.ourMode);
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
    const int direction = c.encrypt ? BF_ENCRYPT : BF_DECRYPT;
    for (auto _ : state)
    {
        unsigned char iv[8];
        std::copy(kIv, kIv + 8, iv);
        if (c.ourMode == CBlowFish::ECB)
        {
            for (std::size_t i = 0; i < buffer.size(); i += 8)
                BF_ecb_encrypt(buffer.data() + i, buffer.data() + i, &key, direction);
        }
        else if (c.ourMode == CBlowFish::CBC)
        {
            BF_cbc_encrypt(buffer.data(), buffer.data(), static_cast<long>(buffer.size()), &key, iv, direction);
        }
        else
        {
            int num = 0;
            BF_cfb64_encrypt(buffer.data(), buffer.data(), static_cast<long>(buffer.size()), &key, iv, &num,
                             direction);
        }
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
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void OpenSslKeySetup(benchmark::State& state)
{
    BF_KEY key;
    for (auto _ : state)
    {
        BF_set_key(&key, sizeof(g_aucKey), g_aucKey);
        benchmark::DoNotOptimize(&key);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Keeps the rate of every run (the median when runs are repeated) by name.
class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            const char* counter = run.counters.count("bytes_per_second") ? "bytes_per_second" : "items_per_second";
            auto it = run.counters.find(counter);
            if (it != run.counters.end())
                m_rates[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Rate(const std::string& name) const
    {
        auto it = m_rates.find(name);
        return it == m_rates.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_rates;
};

void PrintRow(const char* what, double ours, double openssl, const char* unit, double scale)
{
    std::printf("%-14s %12.1f %12.1f %8.2fx  %s\n", what, ours / scale, openssl / scale,
                openssl > 0 ? ours / openssl : 0.0, unit);
}

} // namespace

int main(int argc, char** argv)
{
    for (const Case& c : kCases)
    {
        benchmark::RegisterBenchmark(("ours/" + CaseName(c)).c_str(), Ours, c);
        benchmark::RegisterBenchmark(("openssl/" + CaseName(c)).c_str(), OpenSsl, c);
    }
    benchmark::RegisterBenchmark("ours/key set-up", OurKeySetup);
    benchmark::RegisterBenchmark("openssl/key set-up", OpenSslKeySetup);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-14s %12s %12s %9s\n", "", "ours", "OpenSSL", "ratio");
    for (const Case& c : kCases)
    {
        const std::string name = CaseName(c);
        PrintRow(name.c_str(), reporter.Rate("ours/" + name), reporter.Rate("openssl/" + name), "MB/s", 1e6);
    }
    PrintRow("key set-up", reporter.Rate("ours/key set-up"), reporter.Rate("openssl/key set-up"), "set-ups/s", 1.0);
    benchmark::Shutdown();
    return 0;
}
