// Fill speed of the rasterizer at 1920 x 1080: the per-frame clear against memset of the
// same buffer (at 3840 x 2160 too); polygon fills against cairo's aliased even-odd fill of the same
// polygons, for two sets (the small shapes of a large swept scene, and 2000 big polygons of about
// 400 x 300); long horizontal spans (rectangles N pixels wide, the whole height) against wmemset of
// the same rows; the plain and the AVX2 row store loops against the widest this processor runs; the
// general polygon fill against the one for outlines monotone in y. The ratios of pairs measured in
// turn, frame by frame, are the ones to trust on a shared machine; the run prints them at its end.
#include "raster/gdi.h"
#include "raster/gdi_paint.h"

#include "host_steal.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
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

std::vector<Shape> makeSmallShapes() {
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

// 2000 big polygons: quads and triangles about 400 x 300, slightly turned, anywhere on the
// surface (partly off it at the edges).
std::vector<Shape> makeBigShapes() {
    std::mt19937 rng(4321);
    auto unit = [&] { return double(rng() % 10000) / 10000; };
    std::vector<Shape> shapes;
    for (int i = 0; i < 2000; ++i) {
        const double cx = rng() % W, cy = rng() % H;
        const double hw = 170 + unit() * 60, hh = 130 + unit() * 40, turn = (unit() - 0.5) * 0.6;
        const int n = i % 4 == 3 ? 3 : 4;
        Shape s;
        for (int k = 0; k < n; ++k) {
            const double a = turn + 2 * M_PI * (k + 0.5) / n + (unit() - 0.5) * 0.2;
            s.xs.push_back(int16_t(std::lround(cx + hw * 1.41 * std::cos(a))));
            s.ys.push_back(int16_t(std::lround(cy + hh * 1.41 * std::sin(a))));
        }
        shapes.push_back(std::move(s));
    }
    return shapes;
}

// Shape set 0: small shapes; 1: big polygons.
const std::vector<Shape>& shapes(int set) {
    static const std::vector<Shape> small = makeSmallShapes(), big = makeBigShapes();
    return set == 0 ? small : big;
}

// Runs FIRST() then SECOND() each iteration, so that both see the same load of a shared
// machine; returns the first's time over the second's.
template <class First, class Second>
double timeInTurn(benchmark::State& state, First first, Second second) {
    using Clock = std::chrono::steady_clock;
    Clock::duration firstTotal{}, secondTotal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        first();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        second();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        firstTotal += t1 - t0;
        secondTotal += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    return double(firstTotal.count()) / double(secondTotal.count());
}

// The per-frame clear of a W x H surface (the arguments) against memset of the same memory,
// in turn each iteration; the counter is their time ratio. At 3840 x 2160 the surface (33 MB)
// is larger than the caches.
void BM_ClearInTurn(benchmark::State& state) {
    Surface surface;
    createSurface(surface, int(state.range(0)), int(state.range(1)));
    DeviceContext dc;
    dc.target = &surface;
    uint8_t c = 0;
    state.counters["clear_over_memset"] = timeInTurn(
        state,
        [&] {
            clearSurface(dc, Rgb{c, uint8_t(c + 1), c}), ++c;
        },
        [&] { std::memset(surface.pixels.data(), c++, surface.pixels.size() * sizeof(uint32_t)); });
}
BENCHMARK(BM_ClearInTurn)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->ArgNames({"w", "h"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void fillOurs(DeviceContext& dc, int set) {
    for (const Shape& s : shapes(set))
        polygon(dc, s.xs.data(), s.ys.data(), int(s.xs.size()));
}

// Our fill of shape set A with the brush B names: 0 solid copy, 1 pattern copy, 2 solid OR.
void BM_PolygonFill(benchmark::State& state) {
    Surface surface;
    createSurface(surface, W, H);
    DeviceContext dc;
    dc.target = &surface;
    selectPen(dc, PenStyle::null, 0, Rgb{});
    selectSolidBrush(dc, Rgb{30, 144, 255});
    const uint8_t pattern[8] = {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55};
    if (state.range(1) == 1) selectPatternBrush(dc, pattern);
    if (state.range(1) == 2) setRop2(dc, RasterOp::merge);
    for (auto _ : state) {
        fillOurs(dc, int(state.range(0)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolygonFill)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"set", "brush"})
    ->Unit(benchmark::kMicrosecond);

// Our 1920 x 1080 target with the solid brush of the comparisons.
struct SolidTarget {
    Surface surface;
    DeviceContext dc;
    SolidTarget() {
        createSurface(surface, W, H);
        dc.target = &surface;
        selectPen(dc, PenStyle::null, 0, Rgb{});
        selectSolidBrush(dc, Rgb{30, 144, 255});
    }
};

// A rectangle N pixels wide over the whole height: rows of long spans, filled by us in a
// colour that changes each time; and the C library's wide-character fill of the same rows.
struct Rectangle {
    Surface surface;
    DeviceContext dc;
    int16_t n, xs[4], ys[4];
    uint8_t c = 0;
    explicit Rectangle(int width)
        : n(int16_t(width)), xs{0, n, n, 0}, ys{0, 0, int16_t(H), int16_t(H)} {
        createSurface(surface, W, H);
        dc.target = &surface;
        selectPen(dc, PenStyle::null, 0, Rgb{});
    }
    void fill() {
        selectSolidBrush(dc, Rgb{c++, 1, 2});
        polygon(dc, xs, ys, 4);
    }
    void wmemsetRows() {
        for (int y = 0; y < H; ++y)
            std::wmemset(reinterpret_cast<wchar_t*>(&surface.pixels[size_t(y) * W]), wchar_t(c),
                         size_t(n));
        ++c;
    }
};

void BM_Spans(benchmark::State& state) {
    Rectangle rectangle(int(state.range(0)));
    for (auto _ : state) {
        rectangle.fill();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Spans)->Arg(16)->Arg(64)->Arg(400)->Arg(1920)->Unit(benchmark::kMicrosecond);

void BM_WmemsetSpans(benchmark::State& state) {
    Rectangle rectangle(int(state.range(0)));
    for (auto _ : state) {
        rectangle.wmemsetRows();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WmemsetSpans)->Arg(16)->Arg(64)->Arg(400)->Arg(1920)->Unit(benchmark::kMicrosecond);

// The same rows, ours and wmemset's in turn on one surface, so that both see the same caches;
// the counter is their time ratio.
void BM_SpansInTurn(benchmark::State& state) {
    Rectangle rectangle(int(state.range(0)));
    state.counters["ours_over_wmemset"] = timeInTurn(
        state, [&] { rectangle.fill(); }, [&] { rectangle.wmemsetRows(); });
}
BENCHMARK(BM_SpansInTurn)
    ->Arg(16)
    ->Arg(64)
    ->Arg(400)
    ->Arg(1920)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
    void fill(int set) {
        for (const Shape& s : shapes(set)) {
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
        target.fill(int(state.range(0)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CairoFill)->ArgName("set")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Both fills in turn, frame by frame; the counter is their time ratio.
void BM_FillRatio(benchmark::State& state) {
    const int set = int(state.range(0));
    CairoTarget theirs;
    SolidTarget ours;
    state.counters["cairo_over_ours"] = timeInTurn(
        state, [&] { theirs.fill(set); }, [&] { fillOurs(ours.dc, set); });
}
BENCHMARK(BM_FillRatio)
    ->ArgName("set")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Fills shape set SET (solid copy) once with USE(false) in effect and once with USE(true), in
// turn each iteration; returns the first's time over the second's.
template <class Use> double fillInTurn(benchmark::State& state, int set, Use use) {
    SolidTarget target;
    return timeInTurn(
        state,
        [&] {
            use(false);
            fillOurs(target.dc, set);
        },
        [&] {
            use(true);
            fillOurs(target.dc, set);
        });
}

// Our fill of shape set A with the widest row store loop the processor runs and, in turn,
// with loop B (0 plain, 1 AVX2); the counter is B's time over the widest one's.
void BM_RowStoresInTurn(benchmark::State& state) {
    const int set = int(state.range(0));
    const gdi::RowStores other = state.range(1) ? gdi::RowStores::avx2 : gdi::RowStores::plain;
    const gdi::RowStores widest = gdi::rowStores;
    if (!gdi::canRunRowStores(other) || other == widest) {
        state.SkipWithError("no other loop of that kind on this processor");
        return;
    }
    state.counters[state.range(1) ? "avx2_over_widest" : "plain_over_widest"] =
        fillInTurn(state, set, [&](bool second) { gdi::rowStores = second ? widest : other; });
}
BENCHMARK(BM_RowStoresInTurn)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"set", "against"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The general fill against the one for outlines monotone in y, polygon set A in turn,
// solid copy.
void BM_MonotoneInTurn(benchmark::State& state) {
    state.counters["general_over_monotone"] =
        fillInTurn(state, int(state.range(0)), [](bool second) { gdi::monotonePath = second; });
}
BENCHMARK(BM_MonotoneInTurn)
    ->ArgName("set")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Shows that both fills do the same work: the pixels where the two frames differ.
void compareFrames(int set) {
    CairoTarget theirs;
    theirs.fill(set);
    Surface ours;
    createSurface(ours, W, H);
    DeviceContext dc;
    dc.target = &ours;
    selectPen(dc, PenStyle::null, 0, Rgb{});
    selectSolidBrush(dc, Rgb{30, 144, 255});
    fillOurs(dc, set);
    long differing = 0, painted = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
        painted += ours.pixels[i] != 0;
        differing += (ours.pixels[i] & 0xFFFFFF) != (theirs.surface.pixels[i] & 0xFFFFFF);
    }
    std::printf("set %d, polygons: %zu; pixels painted by ours: %ld; differing from cairo's: %ld\n",
                set, shapes(set).size(), painted, differing);
}

// The console report, keeping each benchmark's best time per iteration (over repetitions)
// for the ratios: the least disturbed run of each on a shared machine.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    // In-turn ratios by counter: benchmark name without aggregate suffix and ratio, in the
    // order they ran.
    std::map<std::string, std::vector<std::pair<std::string, double>>> inTurn;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                  : runs.size() == 1)
                for (const char* counter :
                     {"clear_over_memset", "cairo_over_ours", "ours_over_wmemset",
                      "plain_over_widest", "avx2_over_widest", "general_over_monotone"})
                    if (auto it = run.counters.find(counter); it != run.counters.end())
                        inTurn[counter].emplace_back(run.run_name.str(), it->second);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                auto [it, fresh] =
                    times.try_emplace(run.benchmark_name(), run.GetAdjustedRealTime());
                if (!fresh) it->second = std::min(it->second, run.GetAdjustedRealTime());
            }
    }
};

const char* storesName(gdi::RowStores stores) {
    return stores == gdi::RowStores::avx512 ? "avx512"
           : stores == gdi::RowStores::avx2 ? "avx2"
                                            : "plain";
}

} // namespace

int main(int argc, char** argv) {
    const StealMeter steal;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("polygon rows stored by the %s loop\n", storesName(gdi::rowStores));
    compareFrames(0);
    compareFrames(1);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    for (const auto& [name, ratio] : reporter.inTurn["clear_over_memset"])
        std::printf("%s: clear / memset time ratio, in turn: %.2f (target at most 1.05)\n",
                    name.c_str(), ratio);
    for (const char* set : {"0", "1"}) {
        const std::string ours = std::string("BM_PolygonFill/set:") + set + "/brush:0",
                          cairo = std::string("BM_CairoFill/set:") + set;
        if (t.count(ours) && t.count(cairo))
            std::printf("set %s (%s): polygon fill %.0f us, cairo %.0f us (best runs)\n", set,
                        *set == '0' ? "small shapes" : "big polygons", t[ours], t[cairo]);
    }
    for (const auto& [name, ratio] : reporter.inTurn["cairo_over_ours"])
        std::printf("%s: cairo / our polygon fill time ratio, frames in turn: %.2f (target at "
                    "least 3)\n",
                    name.c_str(), ratio);
    for (const auto& [name, ratio] : reporter.inTurn["plain_over_widest"])
        std::printf("%s: plain / %s row store loop time ratio, in turn: %.2f\n", name.c_str(),
                    storesName(gdi::rowStores), ratio);
    for (const auto& [name, ratio] : reporter.inTurn["avx2_over_widest"])
        std::printf("%s: avx2 / %s row store loop time ratio, in turn: %.2f\n", name.c_str(),
                    storesName(gdi::rowStores), ratio);
    for (const auto& [name, ratio] : reporter.inTurn["general_over_monotone"])
        std::printf("%s: general / monotone polygon fill time ratio, in turn: %.2f\n", name.c_str(),
                    ratio);
    for (const auto& [name, ratio] : reporter.inTurn["ours_over_wmemset"])
        std::printf("%s: our / wmemset time ratio, in turn: %.2f\n", name.c_str(), ratio);
    for (const char* n : {"16", "64", "400", "1920"}) {
        const std::string ours = std::string("BM_Spans/") + n,
                          wide = std::string("BM_WmemsetSpans/") + n;
        if (t.count(ours) && t.count(wide))
            std::printf("spans of %s px: %.1f us, wmemset %.1f us, ratio %.2f\n", n, t[ours],
                        t[wide], t[ours] / t[wide]);
    }
    benchmark::Shutdown();
    steal.report();
    return 0;
}
