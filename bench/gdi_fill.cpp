// Fill speed of the rasterizer at 1920 x 1080: the per-frame clear against memset of the
// same buffer, and polygon fills against cairo's aliased even-odd fill of the same polygons.
// Prints both time ratios at the end of the run.
#include "platform/gdi.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const int W = 1920, H = 1080;

// The polygons of one frame, as a large swept scene gives them: 30000 triangles and quads,
// most a few to some tens of pixels across, every tenth a pentagram whose centre the
// even-odd rule leaves empty, and 30 large ones up to a third of the screen across.
struct Shape {
    std::vector<int16_t> xs, ys;
};

std::vector<Shape> makeShapes() {
    std::mt19937 rng(1234);
    auto unit = [&] { return double(rng() % 10000) / 10000; };
    std::vector<Shape> shapes;
    for (int i = 0; i < 30030; ++i) {
        const double cx = rng() % W, cy = rng() % H;
        const double r = i < 30000 ? 2 + std::pow(unit(), 2) * 40 : 100 + unit() * 300;
        const int n = i % 10 == 9 ? 5 : 3 + int(rng() % 2);
        const int step = n == 5 ? 2 : 1; // pentagrams visit every second corner
        const double turn = unit() * 2 * M_PI;
        Shape s;
        for (int k = 0; k < n; ++k) {
            const double a = turn + 2 * M_PI * k * step / n + unit() * 0.5;
            s.xs.push_back(int16_t(std::lround(cx + r * std::cos(a))));
            s.ys.push_back(int16_t(std::lround(cy + r * std::sin(a))));
        }
        shapes.push_back(std::move(s));
    }
    return shapes;
}

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = makeShapes();
    return all;
}

void BM_Clear(benchmark::State& state) {
    Surface surface;
    createSurface(surface, W, H);
    DeviceContext dc;
    dc.target = &surface;
    uint8_t c = 0;
    for (auto _ : state) {
        clearSurface(dc, Rgb{c, c, c});
        ++c;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Clear)->Unit(benchmark::kMicrosecond);

void BM_Memset(benchmark::State& state) {
    Surface surface;
    createSurface(surface, W, H);
    uint8_t c = 0;
    for (auto _ : state) {
        std::memset(surface.pixels.data(), c++, surface.pixels.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMicrosecond);

void fillOurs(DeviceContext& dc) {
    for (const Shape& s : shapes())
        polygon(dc, s.xs.data(), s.ys.data(), int(s.xs.size()));
}

// Our fill with the brush the argument names: 0 solid copy, 1 pattern copy, 2 solid OR.
void BM_PolygonFill(benchmark::State& state) {
    Surface surface;
    createSurface(surface, W, H);
    DeviceContext dc;
    dc.target = &surface;
    selectPen(dc, PenStyle::null, 0, Rgb{});
    selectSolidBrush(dc, Rgb{30, 144, 255});
    const uint8_t pattern[8] = {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55};
    if (state.range(0) == 1) selectPatternBrush(dc, pattern);
    if (state.range(0) == 2) setRop2(dc, RasterOp::merge);
    for (auto _ : state) {
        fillOurs(dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolygonFill)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// cairo drawing into a buffer of the same size, sampling at the same points: cairo samples
// pixel centres, our rule the integer points, hence the half-pixel shift.
struct CairoTarget {
    Surface surface;
    cairo_surface_t* image;
    cairo_t* cr;
    CairoTarget() {
        createSurface(surface, W, H);
        image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(surface.pixels.data()), CAIRO_FORMAT_RGB24, W, H,
            W * 4);
        cr = cairo_create(image);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, 30 / 255.0, 144 / 255.0, 1.0);
        cairo_translate(cr, 0.5, 0.5);
    }
    ~CairoTarget() {
        cairo_destroy(cr);
        cairo_surface_destroy(image);
    }
    void fill() {
        for (const Shape& s : shapes()) {
            cairo_move_to(cr, s.xs[0], s.ys[0]);
            for (size_t k = 1; k < s.xs.size(); ++k)
                cairo_line_to(cr, s.xs[k], s.ys[k]);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        cairo_surface_flush(image);
    }
};

void BM_CairoFill(benchmark::State& state) {
    CairoTarget target;
    for (auto _ : state) {
        target.fill();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CairoFill)->Unit(benchmark::kMicrosecond);

// Both fills in turn, frame by frame, so that both see the same load of a shared machine;
// the counter is their time ratio.
void BM_FillRatio(benchmark::State& state) {
    CairoTarget theirs;
    Surface ours;
    createSurface(ours, W, H);
    DeviceContext dc;
    dc.target = &ours;
    selectPen(dc, PenStyle::null, 0, Rgb{});
    selectSolidBrush(dc, Rgb{30, 144, 255});
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTotal{}, theirsTotal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        fillOurs(dc);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        theirs.fill();
        const auto t2 = Clock::now();
        oursTotal += t1 - t0;
        theirsTotal += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    state.counters["cairo_over_ours"] = double(theirsTotal.count()) / double(oursTotal.count());
}
BENCHMARK(BM_FillRatio)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Shows that both fills do the same work: the pixels where the two frames differ.
void compareFrames() {
    CairoTarget theirs;
    theirs.fill();
    Surface ours;
    createSurface(ours, W, H);
    DeviceContext dc;
    dc.target = &ours;
    selectPen(dc, PenStyle::null, 0, Rgb{});
    selectSolidBrush(dc, Rgb{30, 144, 255});
    fillOurs(dc);
    long differing = 0, painted = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
        painted += ours.pixels[i] != 0;
        differing += (ours.pixels[i] & 0xFFFFFF) != (theirs.surface.pixels[i] & 0xFFFFFF);
    }
    std::printf("polygons: %zu; pixels painted by ours: %ld; differing from cairo's: %ld\n",
                shapes().size(), painted, differing);
}

// The console report, keeping each benchmark's best time per iteration (over repetitions)
// for the ratios: the least disturbed run of each on a shared machine.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    double fillRatio = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                  : runs.size() == 1)
                if (auto it = run.counters.find("cairo_over_ours"); it != run.counters.end())
                    fillRatio = it->second;
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                auto [it, fresh] =
                    times.try_emplace(run.benchmark_name(), run.GetAdjustedRealTime());
                if (!fresh) it->second = std::min(it->second, run.GetAdjustedRealTime());
            }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    compareFrames();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    if (t.count("BM_Clear") && t.count("BM_Memset"))
        std::printf("clear %.1f us, memset %.1f us: clear / memset time ratio %.2f (target at "
                    "most 2)\n",
                    t["BM_Clear"], t["BM_Memset"], t["BM_Clear"] / t["BM_Memset"]);
    if (t.count("BM_CairoFill") && t.count("BM_PolygonFill/0"))
        std::printf("polygon fill %.0f us, cairo %.0f us (best runs)\n", t["BM_PolygonFill/0"],
                    t["BM_CairoFill"]);
    if (reporter.fillRatio > 0)
        std::printf("cairo / our polygon fill time ratio, frames in turn: %.2f (target at least "
                    "3)\n",
                    reporter.fillRatio);
    benchmark::Shutdown();
    return 0;
}
