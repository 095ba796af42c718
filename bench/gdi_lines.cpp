// Line speed of the rasterizer at 1920 x 1080: 100000 lines of about 50 pixels in every
// direction, drawn with moveTo/lineTo, against a plain Bresenham loop drawing the same lines
// (as many pixels each, end pixel left out) into a buffer of the same size. Both run in turn,
// line set after line set, so that both see the same load; prints their time ratio. Beside
// them, our lines under a cover mask.
#include "raster/gdi.h"

#include "host_steal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws one fixed set of random lines through moveTo/lineTo and through a hand-written loop that
// stores straight into the pixel array. Two benchmarks time each way alone, and a third alternates
// them within each iteration and publishes the quotient of the summed times as a counter. The
// reporter picks that counter out of the results, and main prints it once the runs are over. Every
// benchmark takes its lines from the same cached set, so the figures compare equal work.
const int W = 1920, H = 1080;

struct Line {
    int x0, y0, x1, y1;
};

// Built on the first call and shared from then on; the fixed seed repeats the same lines in every
// run.
const std::vector<Line>& lines() {
    static const std::vector<Line> all = [] {
        std::mt19937 rng(77);
        std::vector<Line> v;
        for (int i = 0; i < 100000; ++i) {
            const double a = double(rng() % 36000) / 36000 * 2 * M_PI;
            const double length = 40 + rng() % 21;
            // The margin of 60 matches the greatest length, 40 + 20, so both ends stay on the
            // surface: x0 is 60 to 1859, hence x1 is 0 to 1919. bresenham() depends on this, as it
            // does no clipping.
            const int x0 = 60 + int(rng() % (W - 120)), y0 = 60 + int(rng() % (H - 120));
            v.push_back(Line{x0, y0, x0 + int(std::lround(length * std::cos(a))),
                             y0 + int(std::lround(length * std::sin(a)))});
        }
        return v;
    }();
    return all;
}

void drawOurs(DeviceContext& dc) {
    for (const Line& l : lines()) {
        moveTo(dc, l.x0, l.y0);
        lineTo(dc, l.x1, l.y1);
    }
}

// The textbook integer Bresenham loop, for lines that lie on the surface.
void bresenham(uint32_t* pixels, const Line& l, uint32_t colour) {
    const int dx = std::abs(l.x1 - l.x0), dy = std::abs(l.y1 - l.y0);
    // The y step is a whole row of W pixels, because p walks the buffer as one array.
    const int sx = l.x1 > l.x0 ? 1 : -1, sy = l.y1 > l.y0 ? W : -W;
    uint32_t* p = pixels + size_t(l.y0) * W + l.x0;
    // The longer axis advances on every pass and err decides when the shorter one follows. For dx
    // = 4, dy = 2, err starts at 0 and the pixels are (0,0), (1,0), (2,1), (3,1); p finishes on
    // (4,2) without storing it. A line of no length stores nothing.
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int k = 0; k < dx; ++k) {
            *p = colour;
            if (err > 0) p += sy, err -= 2 * dx;
            p += sx, err += 2 * dy;
        }
    } else {
        int err = 2 * dx - dy;
        for (int k = 0; k < dy; ++k) {
            *p = colour;
            if (err > 0) p += sx, err -= 2 * dy;
            p += sy, err += 2 * dx;
        }
    }
}

void drawBresenham(Surface& surface, uint32_t colour) {
    for (const Line& l : lines())
        bresenham(surface.pixels.data(), l, colour);
}

void BM_Lines(benchmark::State& state) {
    Surface surface;
    createSurface(surface, W, H);
    DeviceContext dc;
    dc.target = &surface;
    selectPen(dc, PenStyle::solid, 1, Rgb{255, 200, 0});
    for (auto _ : state) {
        drawOurs(dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Lines)->Unit(benchmark::kMicrosecond);

// The same lines under a cover mask, as a solid frame drawn nearest first draws its lines,
// the mask uncovered before each set: a pixel already covered is left alone.
void BM_LinesUnderCover(benchmark::State& state) {
    Surface surface;
    createSurface(surface, W, H);
    CoverMask mask;
    sizeCoverMask(mask, W, H);
    DeviceContext dc;
    dc.target = &surface, dc.cover = &mask;
    selectPen(dc, PenStyle::solid, 1, Rgb{255, 200, 0});
    for (auto _ : state) {
        uncoverRows(dc);
        drawOurs(dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LinesUnderCover)->Unit(benchmark::kMicrosecond);

void BM_Bresenham(benchmark::State& state) {
    Surface surface;
    createSurface(surface, W, H);
    for (auto _ : state) {
        // The same colour as the pen in BM_Lines: 255, 200, 0 is FF, C8, 00 in hexadecimal.
        drawBresenham(surface, 0xFFC800);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Bresenham)->Unit(benchmark::kMicrosecond);

void BM_LineRatio(benchmark::State& state) {
    Surface ours, plain;
    createSurface(ours, W, H);
    createSurface(plain, W, H);
    DeviceContext dc;
    dc.target = &ours;
    selectPen(dc, PenStyle::solid, 1, Rgb{255, 200, 0});
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTotal{}, plainTotal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        drawOurs(dc);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        drawBresenham(plain, 0xFFC800);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        oursTotal += t1 - t0;
        plainTotal += t2 - t1;
        // UseManualTime needs a time set in each iteration; this one covers both halves, while the
        // ratio comes from the separate totals.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    state.counters["ours_over_bresenham"] = double(oursTotal.count()) / double(plainTotal.count());
}
BENCHMARK(BM_LineRatio)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Keeps the ratio of the median (with repetitions) or of the one run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Stays 0 when no run carried the counter, for instance when a filter left BM_LineRatio out;
    // main then prints no ratio.
    double ratio = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                  : runs.size() == 1)
                if (auto it = run.counters.find("ours_over_bresenham"); it != run.counters.end())
                    ratio = it->second;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Constructed before anything is measured, so that report() at the end covers the whole run.
    const StealMeter steal;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.ratio > 0)
        std::printf("our lines / plain Bresenham time ratio, sets in turn: %.2f (target at most "
                    "1.2)\n",
                    reporter.ratio);
    benchmark::Shutdown();
    steal.report();
    return 0;
}
