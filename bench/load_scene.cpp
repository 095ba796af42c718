// Loading a generated scene file of about 14 MB against a bare std::from_chars parse of the
// same file's numbers: load time, peak memory of a load, parse time and their ratio (the
// target is a load of at most 4 times the bare parse).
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
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

// ---- Heap bytes in use and their peak, counted by the allocation functions ---------------

namespace {
// Both counters track the sizes callers asked for, without the 16 extra bytes each block carries.
// They are atomic because allocations may come from more than one thread, and constant
// initialisation has them ready for allocations made before main.
std::atomic<long long> heapInUse{0}, heapPeak{0};
}

// Replaces the global allocator so that each block remembers its own size, which operator delete
// needs to subtract the same amount again. The size sits in front of the memory handed out;
// reserving 16 bytes for it, not just sizeof(size_t), keeps malloc's alignment up to 16 bytes.
void* operator new(size_t size) {
    void* block = std::malloc(size + 16);
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const long long now = heapInUse += (long long)size;
    long long peak = heapPeak.load();
    // A failed exchange reloads peak with the current value, so the loop ends either when this
    // total is stored or when another thread has stored one at least as high.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + 16;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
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

// The generated scene: 32000 points with full-precision coordinates and 32000 planes of 60
// point references each, with an OPTIONS movie and comments in front.
std::string generateScene() {
    // The fixed seed makes each run with the same standard library generate the same text, so
    // times can be compared between runs.
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::uniform_int_distribution<int> reference(1, 32000), colour(0, 255);
    std::string text = "REM generated scene for the load benchmark\r\nOPTIONS\r\n";
    for (int k = 0; k < 4; ++k)
        text += "Key,0,400,0,0,180,0,10,0,100,500,750\r\n";
    text += "FIND,P7\r\nENDOPTIONS\r\nBEGINOBJECT,Bench\r\nBEGINPLOT\r\n";
    char number[32];
    for (int k = 1; k <= 32000; ++k) {
        text += "p" + std::to_string(k);
        for (int axis = 0; axis < 3; ++axis) {
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double, at most 24 characters, so 32 are enough. It adds no terminating zero, hence
            // the append up to end.ptr.
            const auto end = std::to_chars(number, number + sizeof number, coordinate(random));
            text += ',';
            text.append(number, end.ptr);
        }
        text += "\r\n";
    }
    text += "ENDPLOT\r\nBEGINPLANE\r\n";
    for (int e = 1; e <= 32000; ++e) {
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

struct Fixture {
    // Initialised before the constructor body runs, which writes it to the file.
    std::string text = generateScene();
    std::string path;
    Fixture() {
        path = "/tmp/qzbench-" + std::to_string(getpid()) + ".qzl";
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before a load opens it.
        std::ofstream(path, std::ios::binary) << text;
    }
    ~Fixture() { std::remove(path.c_str()); }
};

// Built on the first call and shared by both benchmarks, which therefore read identical text. The
// callers fetch it before their timing loops, so generating it is not measured; its destructor
// removes the file at normal exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void prepare() {
    resetScene();
    resetKeyframes();
    resetReader();
    settings = Settings{};
    progressLog.clear();
}

void loadGeneratedScene(benchmark::State& state) {
    const Fixture& f = fixture();
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        // Restarts the peak from what is in use now, so neither an earlier load nor the fixture's
        // text counts. With 20 MB in use before and a peak of 50 MB, the load is charged 30 MB.
        heapPeak = heapInUse.load();
        const long long before = heapInUse;
        state.ResumeTiming();
        loadScene(f.path);
        state.PauseTiming();
        peak = std::max(peak, heapPeak.load() - before);
        if (loadOutcome.failed || scene.pointCount != 32000 || scene.elementCount != 32000) {
            state.SkipWithError("the generated scene did not load");
            break;
        }
        // The timer has to be running again when the loop goes round, since the next pass begins
        // by pausing it.
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(f.text.size()) / 1e6;
    state.counters["peak_heap_MB"] = double(peak) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

// Every field of the file read with std::from_chars where it starts: the bare number parse.
void parseNumbersWithFromChars(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state) {
        double sum = 0;
        long long numbers = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            double value;
            const auto result = std::from_chars(p, end, value);
            if (result.ec == std::errc()) {
                sum += value;
                ++numbers;
                p = result.ptr;
            }
            // Moves to the next field whether or not a number was read. In "p1,-3.5\r\n" the parse
            // fails at 'p', the scan stops at the comma, -3.5 is read from the character after it,
            // and the '\r' is passed over on the way to '\n'.
            while (p < end && *p != ',' && *p != '\n')
                ++p;
            ++p;
        }
        // Keeps the compiler from dropping the parse, whose results are not used otherwise.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(numbers);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(loadGeneratedScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(parseNumbersWithFromChars)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the runs as usual and keeps each run's time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // The function name alone is the key, because the full run name also carries suffixes such
        // as the minimum time and main looks up the bare names.
        for (const auto& run : runs)
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    setenv("QZSAVER_DISPLAY", "headless", 1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto load = reporter.times.find("loadGeneratedScene");
    const auto parse = reporter.times.find("parseNumbersWithFromChars");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A benchmark filter can leave either one out, and then there is no ratio to print. ru_maxrss
    // is in kilobytes on Linux and covers the whole process, including the fixture's text.
    if (load != reporter.times.end() && parse != reporter.times.end())
        std::printf("load %.1f ms, bare from_chars parse %.1f ms, ratio %.2f (target at most 4); "
                    "process peak RSS %.1f MB\n",
                    load->second, parse->second, load->second / parse->second,
                    double(usage.ru_maxrss) / 1024);
    benchmark::Shutdown();
    return 0;
}
