// Depth-sort time on ordered key sequences at n = 4096 and n = 32768, and the growth ratio
// T(32768) / T(4096) for each (n log n gives about 9.4, quadratic 64); then the first
// partition alone of each kind at 32768, which the threads of a banded frame wait for before
// they share the sort. Every iteration sorts another table of the same kind (64 made
// beforehand, each with its own random variation), so that the branch predictor cannot learn
// one table's comparisons.
#include "render/depth.h"

#include "records/model.h"
#include "time_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Key K of N in a table of the kind, with R the table's own random source.
struct Sequence {
    const char* name;
    int32_t (*key)(int k, int n, std::mt19937& r);
};

// Each kind keeps its order, and varies in its ties and gaps (or, for random, in everything).
const Sequence sequences[] = {
    {"sorted", [](int k, int, std::mt19937& r) { return int32_t(4 * k + int(r() % 3)); }},
    {"reverse", [](int k, int n, std::mt19937& r) { return int32_t(4 * (n - k) + int(r() % 3)); }},
    {"twice", [](int k, int, std::mt19937& r) { return int32_t(k / 2 * 8 + int(r() % 2) * 8); }},
    {"organpipe",
     [](int k, int n, std::mt19937& r) {
         return int32_t(4 * std::min(k, n - 1 - k) + int(r() % 3));
     }},
    {"equal", [](int, int, std::mt19937& r) { return int32_t(r() % 64 == 0 ? 1 : 0); }},
    {"random", [](int, int, std::mt19937& r) { return int32_t(r() >> 8); }},
};

constexpr int tablesPerKind = 64;

// Sorts rows 1..n of the table, or with FIRST_ONLY only partitions them once.
void sortSequence(benchmark::State& state, const Sequence& sequence, bool firstOnly) {
    const int n = int(state.range(0));
    std::mt19937 r(uint32_t(n) * 7919u + uint32_t(sequence.name[0]));
    std::vector<std::vector<int32_t>> tables(tablesPerKind);
    for (auto& table : tables) {
        table.assign(2 * (n + 1), 0);
        for (int k = 0; k < n; ++k) {
            table[2 * (k + 1)] = sequence.key(k, n, r);
            table[2 * (k + 1) + 1] = k + 1;
        }
    }
    scene.depthOrder = tables[0];
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto& table = tables[next++ % tables.size()];
        std::copy(table.begin(), table.end(), scene.depthOrder.begin());
        state.ResumeTiming();
        if (firstOnly)
            benchmark::DoNotOptimize(partitionRange(1, n));
        else
            sortRange(1, n);
        benchmark::DoNotOptimize(scene.depthOrder.data());
    }
}

} // namespace

int main(int argc, char** argv) {
    for (const auto& sequence : sequences)
        benchmark::RegisterBenchmark((std::string("depthOrder/") + sequence.name).c_str(),
                                     sortSequence, sequence, false)
            ->Arg(4096)
            ->Arg(32768)
            ->Unit(benchmark::kMicrosecond);
    for (const auto& sequence : sequences)
        benchmark::RegisterBenchmark((std::string("firstPartition/") + sequence.name).c_str(),
                                     sortSequence, sequence, true)
            ->Arg(32768)
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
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
