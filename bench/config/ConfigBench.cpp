// C_FileConfig reads against the same XPath evaluated directly with
// libxml2, on a configuration of a few thousand nodes. Prints each pair and
// the ratio (C_FileConfig time / libxml2 time).
#include <velcore/C_FileConfig.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kItems = 1000; // 1000 items of 3 elements and 2 attributes each
const char* const kTextPath = "/config/items/item[@id='700']/name";
const char* const kNumberPath = "/config/items/item[@id='700']/value";
const char* const kListPath = "/config/items/item/name";

std::string WriteConfiguration()
{
    const std::string path = "/tmp/config_bench." + std::to_string(getpid()) + ".xml";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><items>\n";
    for (int i = 0; i < kItems; ++i)
        out << "  <item id='" << i << "' kind='k" << i % 7 << "'><name>item " << i << "</name><value>" << i * 3
            << ".5</value><note>n</note></item>\n";
    out << "</items></config>\n";
    return path;
}

// The document and context of the direct libxml2 runs.
struct Raw
{
    xmlDoc* m_pDocument = nullptr;
    xmlXPathContext* m_pContext = nullptr;
};

Raw& RawConfig()
{
    static Raw raw;
    return raw;
}

void VelcoreGetData(benchmark::State& state)
{
    std::string value;
    for (auto _ : state)
    {
        C_FileConfig::GetInstance().GetData(kTextPath, value);
        benchmark::DoNotOptimize(value.data());
    }
}

void RawGetData(benchmark::State& state)
{
    std::string value;
    for (auto _ : state)
    {
        xmlXPathObject* result =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(kTextPath), RawConfig().m_pContext);
        if (result && result->type == XPATH_NODESET && !xmlXPathNodeSetIsEmpty(result->nodesetval))
        {
            xmlChar* text = xmlXPathCastToString(result);
            value = reinterpret_cast<const char*>(text);
            xmlFree(text);
        }
        xmlXPathFreeObject(result);
        benchmark::DoNotOptimize(value.data());
    }
}

void VelcoreGetIntData(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state)
    {
        C_FileConfig::GetInstance().GetIntData(kNumberPath, value);
        benchmark::DoNotOptimize(value);
    }
}

void RawGetIntData(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state)
    {
        xmlXPathObject* result =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(kNumberPath), RawConfig().m_pContext);
        const double number = xmlXPathCastToNumber(result);
        if (!xmlXPathIsNaN(number))
            value = static_cast<int>(number);
        xmlXPathFreeObject(result);
        benchmark::DoNotOptimize(value);
    }
}

void VelcoreGetStringVectorData(benchmark::State& state)
{
    std::vector<std::string> values;
    for (auto _ : state)
    {
        C_FileConfig::GetInstance().GetStringVectorData(kListPath, values);
        benchmark::DoNotOptimize(values.data());
    }
}

void RawGetStringVectorData(benchmark::State& state)
{
    std::vector<std::string> values;
    for (auto _ : state)
    {
        xmlXPathObject* result =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(kListPath), RawConfig().m_pContext);
        values.clear();
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
        {
            xmlChar* text = xmlXPathCastNodeToString(result->nodesetval->nodeTab[i]);
            values.emplace_back(reinterpret_cast<const char*>(text));
            xmlFree(text);
        }
        xmlXPathFreeObject(result);
        benchmark::DoNotOptimize(values.data());
    }
}

// Keeps the time per iteration of each benchmark, for the ratios: the
// median of the repetitions when there are several.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_mMedians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_mTimes[name] = run.GetAdjustedRealTime();
        }
        for (const auto& median : m_mMedians)
            m_mTimes[median.first] = median.second;
    }

    void PrintRatios() const
    {
        std::printf("\nC_FileConfig / libxml2 (target: within 1.1x)\n");
        for (const char* operation : {"GetData", "GetIntData", "GetStringVectorData"})
        {
            const auto velcore = m_mTimes.find(std::string("velcore/") + operation);
            const auto raw = m_mTimes.find(std::string("libxml2/") + operation);
            if (velcore == m_mTimes.end() || raw == m_mTimes.end() || raw->second <= 0)
                continue;
            std::printf("  %-20s %10.1f ns vs %10.1f ns  ratio %.3f\n", operation, velcore->second, raw->second,
                        velcore->second / raw->second);
        }
    }

private:
    std::map<std::string, double> m_mTimes;
    std::map<std::string, double> m_mMedians;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string path = WriteConfiguration();
    if (!C_FileConfig::GetInstance().load(path))
        return 1;
    RawConfig().m_pDocument = xmlParseFile(path.c_str());
    RawConfig().m_pContext = xmlXPathNewContext(RawConfig().m_pDocument);
    std::remove(path.c_str());

    // Each pair runs side by side, so that both see the same machine state.
    benchmark::RegisterBenchmark("velcore/GetData", VelcoreGetData);
    benchmark::RegisterBenchmark("libxml2/GetData", RawGetData);
    benchmark::RegisterBenchmark("velcore/GetIntData", VelcoreGetIntData);
    benchmark::RegisterBenchmark("libxml2/GetIntData", RawGetIntData);
    benchmark::RegisterBenchmark("velcore/GetStringVectorData", VelcoreGetStringVectorData);
    benchmark::RegisterBenchmark("libxml2/GetStringVectorData", RawGetStringVectorData);

    // Without options: repetitions in random order, so that both sides of a
    // pair see the same machine state, compared by their medians.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char minTime[] = "--benchmark_min_time=0.2";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1)
        args.insert(args.end(), {repetitions, interleaving, minTime, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();

    xmlXPathFreeContext(RawConfig().m_pContext);
    xmlFreeDoc(RawConfig().m_pDocument);
    return 0;
}
