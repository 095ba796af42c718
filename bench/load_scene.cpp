// Loading generated scene files of about 1, 4 and 14 MB, each in turn with a plain reader of
// the same file (it reads the file, splits it into lines and fields and converts every number
// with std::from_chars) and with a bare std::from_chars walk over the text already in memory:
// load time, peak memory of a load and the ratios (the target is a load of at most twice the
// plain reader).
#include "platform/progress.h"
#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "scene/loader.h"
#include "scene/reader.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// ---- Heap bytes in use and their peak, counted by the allocation functions ---------------

namespace {
// Both counters track the sizes callers asked for, without the 16 extra bytes each block carries.
// They are atomic because allocations may come from more than one thread, and constant
// initialisation has them ready for allocations made before main.
std::atomic<long long> heapInUse{0}, heapPeak{0};
}

void* operator new(size_t size) {
    void* block = std::malloc(size + 16);
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const long long now = heapInUse += (long long)size;
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + 16;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Inlined where a benchmark's own object is freed, the step back to the block's header looks
// like a read before that object.
#pragma GCC diagnostic ignored "-Warray-bounds"
void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    void* block = static_cast<char*>(pointer) - 16;
    heapInUse -= (long long)*static_cast<size_t*>(block);
    std::free(block);
}

// The size passed in is ignored: the stored one is what was added to the count.
void operator delete(void* pointer, size_t) noexcept {
    operator delete(pointer);
}

namespace {

// A generated scene: POINTS points with full-precision coordinates and as many planes of 60
// point references each, with an OPTIONS movie and comments in front. 32000 points make about
// 14 MB.
std::string generateScene(int points) {
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::uniform_int_distribution<int> reference(1, points), colour(0, 255);
    std::string text = "REM generated scene for the load benchmark\r\nOPTIONS\r\n";
    for (int k = 0; k < 4; ++k)
        text += "Key,0,400,0,0,180,0,10,0,100,500,750\r\n";
    text += "FIND,P7\r\nENDOPTIONS\r\nBEGINOBJECT,Bench\r\nBEGINPLOT\r\n";
    char number[32];
    for (int k = 1; k <= points; ++k) {
        text += "p" + std::to_string(k);
        for (int axis = 0; axis < 3; ++axis) {
            const auto end = std::to_chars(number, number + sizeof number, coordinate(random));
            text += ',';
            text.append(number, end.ptr);
        }
        text += "\r\n";
    }
    text += "ENDPLOT\r\nBEGINPLANE\r\n";
    for (int e = 1; e <= points; ++e) {
        text += "P" + std::to_string(e);
        for (int c = 0; c < 3; ++c)
            text += "," + std::to_string(colour(random));
        text += ",60";
        for (int j = 0; j < 60; ++j)
            text += "," + std::to_string(reference(random));
        text += "\r\n";
    }
    return text + "ENDPLANE\r\nENDOBJECT\r\n";
}

struct SceneFile {
    int points;
    std::string text, path;
    explicit SceneFile(int n) : points(n), text(generateScene(n)) {
        path = "/tmp/qzbench-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".qzl";
        std::ofstream(path, std::ios::binary) << text;
    }
    ~SceneFile() { std::remove(path.c_str()); }
};

// The files of the benchmark's point counts (about 1, 4 and 14 MB), made on first use.
constexpr int smallPoints = 2800, mediumPoints = 10800, largePoints = 32000;
const SceneFile& sceneFile(int points) {
    static const SceneFile small(smallPoints), medium(mediumPoints), large(largePoints);
    return points == smallPoints ? small : points == mediumPoints ? medium : large;
}

void prepare() {
    resetScene();
    resetKeyframes();
    resetReader();
    settings = Settings{};
    progressLog.clear();
}

// The plain reader: reads the file at PATH, splits it into lines and each line into its
// fields, and converts every field that is a number. Returns the sum of the numbers.
double readFields(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string_view> fields;
    double sum = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        const char* stop = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        fields.clear();
        for (const char* f = p;;) {
            const char* comma = f;
            while (comma < stop && *comma != ',')
                ++comma;
            fields.emplace_back(f, size_t(comma - f));
            if (comma >= stop) break;
            f = comma + 1;
        }
        for (std::string_view field : fields) {
            double value;
            if (std::from_chars(field.data(), field.data() + field.size(), value).ec == std::errc())
                sum += value;
        }
        p = lineEnd + 1;
    }
    return sum;
}

// Every field of TEXT read with std::from_chars where it starts: the bare number parse.
double walkNumbers(const std::string& text) {
    double sum = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        double value;
        const auto result = std::from_chars(p, end, value);
        if (result.ec == std::errc()) {
            sum += value;
            p = result.ptr;
        }
        while (p < end && *p != ',' && *p != '\n')
            ++p;
        ++p;
    }
    return sum;
}

struct LoadFigures {
    double fileMB, loadMs, readerMs, bareMs, peakMB;
};
std::map<int, LoadFigures> loads;

// The file of the argument's point count loaded, read by the plain reader and walked by the
// bare parse, in turn each iteration; the iteration's time is the load's.
void loadInTurn(benchmark::State& state) {
    const SceneFile& f = sceneFile(int(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration load{}, reader{}, bare{};
    long long peak = 0;
    for (auto _ : state) {
        prepare();
        heapPeak = heapInUse.load();
        const long long before = heapInUse;
        const auto t0 = Clock::now();
        loadScene(f.path);
        const auto t1 = Clock::now();
        peak = std::max(peak, heapPeak.load() - before);
        if (loadOutcome.failed || scene.pointCount != f.points) {
            state.SkipWithError("the generated scene did not load");
            break;
        }
        benchmark::DoNotOptimize(readFields(f.path));
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(walkNumbers(f.text));
        const auto t3 = Clock::now();
        load += t1 - t0, reader += t2 - t1, bare += t3 - t2;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    auto ms = [n](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    const LoadFigures figures{double(f.text.size()) / 1e6, ms(load), ms(reader), ms(bare),
                              double(peak) / 1e6};
    loads[f.points] = figures;
    state.counters["file_MB"] = figures.fileMB;
    state.counters["peak_heap_MB"] = figures.peakMB;
    state.counters["load_over_reader"] = figures.loadMs / figures.readerMs;
    state.counters["load_over_bare"] = figures.loadMs / figures.bareMs;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

BENCHMARK(loadInTurn)
    ->Arg(smallPoints)
    ->Arg(mediumPoints)
    ->Arg(largePoints)
    ->ArgName("points")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    setenv("QZSAVER_DISPLAY", "headless", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\n%8s %9s %12s %12s %12s %14s\n", "file MB", "load ms", "reader ms", "load/reader",
                "bare ms", "load/bare");
    for (const auto& [points, f] : loads)
        std::printf("%8.1f %9.1f %12.1f %12.2f %12.1f %14.2f\n", f.fileMB, f.loadMs, f.readerMs,
                    f.loadMs / f.readerMs, f.bareMs, f.loadMs / f.bareMs);
    if (const auto largest = loads.find(largePoints); largest != loads.end())
        std::printf("peak heap of the %.1f MB load %.1f MB; process peak RSS %.1f MB\n",
                    largest->second.fileMB, largest->second.peakMB, double(usage.ru_maxrss) / 1024);
    std::printf("target: load at most 2 times the plain reader (it reads the file, splits "
                "its fields and converts each number)\n");
    benchmark::Shutdown();
    return 0;
}
