// SPDX-License-Identifier: BSL-1.0
#pragma once
// The benchmarks' common frame: ours and its anchors measured in turn in one
// run. Each comparison is registered round by round with its sides in order
// (ours, anchor, ours, anchor, ...), so a change of the machine's load falls
// on every side alike. The summary gives each side's median and best over
// the rounds and the ratios of ours to it (time of ours / time of the side:
// below 1 means ours is faster).
//
// The option --rounds=N (default 11) sets the number of rounds; the other
// options are Google Benchmark's (--benchmark_filter selects comparisons).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velbench {

using Body = std::function<void(benchmark::State&)>;
using Setup = std::function<void(benchmark::internal::Benchmark*)>;

// One measured side of a comparison.
struct Side
{
    std::string label;
    Body body;
};

// The times of one side, in nanoseconds per iteration, one a round.
struct Samples
{
    std::vector<double> ns;

    double Median() const
    {
        if (ns.empty())
            return 0;
        std::vector<double> sorted = ns;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double Best() const { return ns.empty() ? 0 : *std::min_element(ns.begin(), ns.end()); }
};

// Fails the program when ours and an anchor disagree: a comparison of
// different work measures nothing.
inline void CheckSame(bool same, const std::string& what)
{
    if (same)
        return;
    std::fprintf(stderr, "outputs differ: %s\n", what.c_str());
    std::exit(2);
}

// Takes --rounds=N out of the command line; default when absent.
inline int TakeRounds(int& argc, char** argv, int fallback = 11)
{
    int rounds = fallback;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return rounds;
}

class Comparisons
{
public:
    // A comparison named name: sides[0] is ours, the others its anchors.
    // setup configures each registration (unit, iterations, minimum time).
    void Add(const std::string& name, std::vector<Side> sides, Setup setup = {})
    {
        m_vComparisons.push_back(Comparison{name, std::move(sides), std::move(setup)});
    }

    // Registers rounds x every comparison's sides, round by round.
    void Register(int rounds)
    {
        for (int round = 0; round < rounds; ++round)
            for (const Comparison& comparison : m_vComparisons)
                for (const Side& side : comparison.sides)
                {
                    const std::string name = comparison.name + "/" + side.label;
                    benchmark::internal::Benchmark* benchmark =
                        benchmark::RegisterBenchmark(name.c_str(), side.body);
                    if (comparison.setup)
                        comparison.setup(benchmark);
                    m_mSamples[name];
                }
    }

    // Records under name with the labels in this order (ours first), so
    // PrintSummary can list comparisons measured outside Google Benchmark.
    void Declare(const std::string& name, const std::vector<std::string>& labels)
    {
        for (const std::string& label : labels)
        {
            m_vRecordOrder.push_back(name + "/" + label);
            m_mSamples[name + "/" + label];
        }
    }

    // Files a time measured outside Google Benchmark.
    void Record(const std::string& name, const std::string& label, double ns)
    {
        m_mSamples[name + "/" + label].ns.push_back(ns);
    }

    const Samples& Find(const std::string& name, const std::string& label) const
    {
        static const Samples none;
        const auto it = m_mSamples.find(name + "/" + label);
        return it == m_mSamples.end() ? none : it->second;
    }

    // Runs the registered benchmarks, filing each run's time.
    void Run()
    {
        Reporter reporter(*this);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }

    // Each comparison: every side's median and best, and ours / side.
    void PrintSummary(const std::vector<std::string>& extraNames = {}) const
    {
        std::printf("\n%-32s %-30s %5s %12s %12s %9s %9s\n", "comparison", "side", "runs", "median", "best",
                    "ours/med", "ours/best");
        std::vector<std::pair<std::string, std::vector<std::string>>> rows;
        for (const Comparison& comparison : m_vComparisons)
        {
            std::vector<std::string> labels;
            for (const Side& side : comparison.sides)
                labels.push_back(side.label);
            rows.emplace_back(comparison.name, labels);
        }
        for (const std::string& name : extraNames)
            rows.emplace_back(name, LabelsOf(name));
        for (const auto& row : rows)
        {
            const Samples& ours = Find(row.first, row.second.front());
            bool first = true;
            for (const std::string& label : row.second)
            {
                const Samples& samples = Find(row.first, label);
                if (samples.ns.empty())
                    continue;
                std::printf("%-32s %-30s %5zu %12s %12s %9.3f %9.3f\n", first ? row.first.c_str() : "",
                            label.c_str(), samples.ns.size(), Time(samples.Median()).c_str(),
                            Time(samples.Best()).c_str(), Ratio(ours.Median(), samples.Median()),
                            Ratio(ours.Best(), samples.Best()));
                first = false;
            }
        }
        std::printf("(ours/med, ours/best: time of ours / time of the side, below 1 means ours is faster)\n");
    }

    static double Ratio(double a, double b) { return a > 0 && b > 0 ? a / b : 0; }

    static std::string Time(double ns)
    {
        char text[32];
        if (ns >= 1e6)
            std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
        else if (ns >= 1e3)
            std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
        else
            std::snprintf(text, sizeof text, "%.1f ns", ns);
        return text;
    }

private:
    struct Comparison
    {
        std::string name;
        std::vector<Side> sides;
        Setup setup;
    };

    class Reporter : public benchmark::ConsoleReporter
    {
    public:
        explicit Reporter(Comparisons& owner) : m_rOwner(owner) {}
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
            {
                if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                    continue;
                const auto it = m_rOwner.m_mSamples.find(run.run_name.function_name);
                if (it != m_rOwner.m_mSamples.end())
                    it->second.ns.push_back(run.GetAdjustedRealTime() * 1e9 /
                                            benchmark::GetTimeUnitMultiplier(run.time_unit));
            }
            ConsoleReporter::ReportRuns(runs);
        }

    private:
        Comparisons& m_rOwner;
    };

    // The labels declared under name, in their order.
    std::vector<std::string> LabelsOf(const std::string& name) const
    {
        std::vector<std::string> labels;
        for (const std::string& key : m_vRecordOrder)
            if (key.compare(0, name.size() + 1, name + "/") == 0)
                labels.push_back(key.substr(name.size() + 1));
        return labels;
    }

private:
    std::vector<Comparison> m_vComparisons;
    std::map<std::string, Samples> m_mSamples;
    std::vector<std::string> m_vRecordOrder;
};

} // namespace velbench
