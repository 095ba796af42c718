// Depth-sort time on ordered key sequences at n = 4096 and n = 32768, and the growth ratio
// T(32768) / T(4096) for each (n log n gives about 9.4, quadratic 64).
#include "render/depth.h"

#include "records/model.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Sequence {
    const char* name;
    int32_t (*key)(int k, int n);
};

const Sequence sequences[] = {
    {"sorted", [](int k, int) { return int32_t(k); }},
    {"reverse", [](int k, int n) { return int32_t(n - k); }},
    {"twice", [](int k, int) { return int32_t(k / 2); }},
    {"organpipe", [](int k, int n) { return int32_t(std::min(k, n - 1 - k)); }},
    {"equal", [](int, int) { return int32_t(0); }},
    {"random", [](int k, int) { return int32_t((uint32_t(k) * 2654435761u) >> 8); }},
};

void sortSequence(benchmark::State& state, const Sequence& sequence) {
    const int n = int(state.range(0));
    std::vector<int32_t> table(2 * (n + 1), 0);
    for (int k = 0; k < n; ++k) {
        table[2 * (k + 1)] = sequence.key(k, n);
        table[2 * (k + 1) + 1] = k + 1;
    }
    scene.depthOrder = table;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(table.begin(), table.end(), scene.depthOrder.begin());
        state.ResumeTiming();
        sortRange(1, n);
        benchmark::DoNotOptimize(scene.depthOrder.data());
    }
}

// Prints the runs as usual and keeps each run's time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    for (const auto& sequence : sequences)
        benchmark::RegisterBenchmark((std::string("depthOrder/") + sequence.name).c_str(),
                                     sortSequence, sequence)
            ->Arg(4096)
            ->Arg(32768)
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ngrowth T(32768)/T(4096), n log n about 9.4, quadratic 64:\n");
    for (const auto& sequence : sequences) {
        const std::string base = std::string("depthOrder/") + sequence.name;
        const auto small = reporter.times.find(base + "/4096");
        const auto large = reporter.times.find(base + "/32768");
        if (small == reporter.times.end() || large == reporter.times.end()) continue;
        std::printf("  %-10s %6.2f\n", sequence.name, large->second / small->second);
    }
    benchmark::Shutdown();
    return 0;
}
