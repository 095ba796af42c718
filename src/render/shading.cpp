// Plane shading: shade from the projected normal, pattern and colours for the fill.
#include "render/shading.h"

#include "platform/platform.h"
#include "raster/processor.h"
#include "records/camera.h"
#include "records/model.h"
#include "records/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QZ_AVX_FILLS 1
#endif

// Turns the projected corners of each plane into a shade, and the shade into the brush and colours
// the plane is filled with. shadePlanes reads screen positions and depths, so it must follow the
// projection; choosePlaneFill then applies its results plane by plane in drawing order. Both work
// on this one object, whose planeShade carries over, so drawing order decides the look of a plane
// without a shade of its own.
Shading shading;

void resetShading() {
    shading = Shading{};
}

const uint8_t fillPatterns[9][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11},
    {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
    {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77},
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
    {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

void takeDisplayColours() {
    // The clamp keeps the shift below defined and its result positive. One plane of 8 bits gives
    // 2^8 = 256, still a palette display.
    const int exponent = std::clamp(platform::colourPlanes() + platform::bitsPerPixel() - 1, 0, 62);
    shading.displayColours = 1LL << exponent;
}

namespace {

constexpr double noShade = std::numeric_limits<double>::quiet_NaN();

} // namespace

double shadeFactor() {
    return view.viewDistance / view.shadeReference;
}

double shadeOfPlane(int e, double factor) {
    if (scene.elementPointCount[e] < 3) return noShade;
    // pointOf for slots 1 to 3, the list found once.
    const int16_t* list = &elementPoint(e, 0);
    const unsigned stored = unsigned(storedPoints());
    auto at = [&](int slot) {
        const int p = list[slot];
        return unsigned(p) < stored ? p : 0;
    };
    const int p1 = at(1), p2 = at(2), p3 = at(3);
    const double ax = scene.pointScreenX[p2] - scene.pointScreenX[p1];
    const double ay = scene.pointScreenY[p2] - scene.pointScreenY[p1];
    const double az = scene.pointDepth[p2] - scene.pointDepth[p1];
    const double bx = scene.pointScreenX[p3] - scene.pointScreenX[p1];
    const double by = scene.pointScreenY[p3] - scene.pointScreenY[p1];
    const double bz = scene.pointDepth[p3] - scene.pointDepth[p1];
    const double nx = ay * bz - az * by;
    const double ny = az * bx - ax * bz;
    const double nz = ax * by - ay * bx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 0)) return noShade;
    const double shade = (factor * std::fabs(nz)) / len;
    // A shade that is not a number (a view value that is not one) counts as 0.
    return shade >= 8 ? 8 : (shade > 0 ? shade : 0);
}

namespace {

double shadeOf(int e) {
    return shadeOfPlane(e, shadeFactor());
}

#ifdef QZ_AVX_FILLS
const bool avxFills = processorHasAvx2();

// What shadeOfPlane reads of a group of planes, gathered plane by plane: the corner
// differences that are exact in integers or are single subtractions, and whether the plane
// has three points. The products, root and quotient are then worked out four planes at a
// time.
struct Corners {
    static constexpr int most = 64; // planes a group
    alignas(32) double az[most], bz[most];
    alignas(16) int32_t ax[most], ay[most], bx[most], by[most], three[most];
};

// The corners of elements FIRST..LAST (at most Corners::most) into C, from index 0.
void gatherCorners(int first, int last, Corners& c) {
    const unsigned stored = unsigned(storedPoints());
    const int16_t* sx = scene.pointScreenX.data();
    const int16_t* sy = scene.pointScreenY.data();
    const double* depth = scene.pointDepth.data();
    for (int e = first, i = 0; e <= last; ++e, ++i) {
        const int16_t* list = &elementPoint(e, 0);
        auto at = [&](int slot) {
            const int p = list[slot];
            return unsigned(p) < stored ? p : 0;
        };
        const int p1 = at(1), p2 = at(2), p3 = at(3);
        c.ax[i] = sx[p2] - sx[p1], c.ay[i] = sy[p2] - sy[p1];
        c.bx[i] = sx[p3] - sx[p1], c.by[i] = sy[p3] - sy[p1];
        c.az[i] = depth[p2] - depth[p1], c.bz[i] = depth[p3] - depth[p1];
        c.three[i] = scene.elementIsPlane[e] && scene.elementPointCount[e] >= 3 ? -1 : 0;
    }
}

// Four integers of V as doubles.
__attribute__((target("avx2"), always_inline)) inline __m256d wide(const int32_t* v) {
    return _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(v)));
}

// shadeOfPlane for planes I .. I + 3 of C, in 256-bit lanes: the same steps in the same
// order, each lane rounding as the plain code does (built without FMA, so nothing is fused).
// A lane whose plane is no plane or has no shade gets NaN.
__attribute__((target("avx2"), always_inline)) inline __m256d shadeFour(const Corners& c, int i,
                                                                        __m256d factor) {
    const __m256d ax = wide(c.ax + i), ay = wide(c.ay + i), bx = wide(c.bx + i),
                  by = wide(c.by + i);
    const __m256d az = _mm256_load_pd(c.az + i), bz = _mm256_load_pd(c.bz + i);
    const __m256d nx = _mm256_sub_pd(_mm256_mul_pd(ay, bz), _mm256_mul_pd(az, by));
    const __m256d ny = _mm256_sub_pd(_mm256_mul_pd(az, bx), _mm256_mul_pd(ax, bz));
    const __m256d nz = _mm256_sub_pd(_mm256_mul_pd(ax, by), _mm256_mul_pd(ay, bx));
    const __m256d len = _mm256_sqrt_pd(_mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz)));
    const __m256d absNz = _mm256_andnot_pd(_mm256_set1_pd(-0.0), nz);
    const __m256d shade = _mm256_div_pd(_mm256_mul_pd(factor, absNz), len);
    // shade >= 8 ? 8 : (shade > 0 ? shade : 0), a NaN shade giving 0.
    __m256d clamped = _mm256_and_pd(shade, _mm256_cmp_pd(shade, _mm256_setzero_pd(), _CMP_GT_OQ));
    clamped = _mm256_blendv_pd(clamped, _mm256_set1_pd(8),
                               _mm256_cmp_pd(shade, _mm256_set1_pd(8), _CMP_GE_OQ));
    const __m256d three = _mm256_castsi256_pd(
        _mm256_cvtepi32_epi64(_mm_load_si128(reinterpret_cast<const __m128i*>(c.three + i))));
    const __m256d shaded =
        _mm256_and_pd(three, _mm256_cmp_pd(len, _mm256_setzero_pd(), _CMP_GT_OQ));
    return _mm256_blendv_pd(_mm256_set1_pd(noShade), clamped, shaded);
}

// The shades of elements FIRST..LAST into OUT[e]: groups of a multiple of four planes, the
// last few planes one by one.
__attribute__((target("avx2"))) void shadeRangeAvx2(int first, int last, double factor,
                                                    double* out) {
    Corners c;
    const __m256d f = _mm256_set1_pd(factor);
    int e = first;
    while (last - e + 1 >= 4) {
        const int n = std::min(last - e + 1, Corners::most) & ~3;
        gatherCorners(e, e + n - 1, c);
        for (int i = 0; i < n; i += 4)
            _mm256_storeu_pd(out + e + i, shadeFour(c, i, f));
        e += n;
    }
    for (; e <= last; ++e)
        out[e] = scene.elementIsPlane[e] ? shadeOfPlane(e, factor) : noShade;
}
#endif

} // namespace

bool highlighted(int e) {
    return !settings.highlightName.empty() &&
           scene.elementNames[e].find(settings.highlightName) != std::string::npos;
}

void shadePlanes() {
    sizePlaneShades();
    shadePlaneRange(1, scene.elementCount);
}

void sizePlaneShades() {
    if (!(settings.settingsFlags & flagShading)) return;
    const int count = std::min<int>(scene.elementCount, storedElements() - 1);
    if (int(shading.planeShades.size()) < count + 1) shading.planeShades.resize(count + 1);
}

void shadePlaneRange(int first, int last) {
    if (!(settings.settingsFlags & flagShading)) return;
    last = std::min(last, std::min<int>(scene.elementCount, storedElements() - 1));
    const double factor = shadeFactor();
    first = std::max(first, 1);
#ifdef QZ_AVX_FILLS
    if (avxFills) return shadeRangeAvx2(first, last, factor, shading.planeShades.data());
#endif
    for (int e = first; e <= last; ++e)
        shading.planeShades[e] = scene.elementIsPlane[e] ? shadeOfPlane(e, factor) : noShade;
}

double frameShadeOf(int e) {
    return e < int(shading.planeShades.size()) ? shading.planeShades[e] : shadeOf(e);
}

namespace {

struct Quotients {
    double r, g, b;
};

// Each channel of C divided by F, two of them in one instruction where the processor has
// SSE2 (each lane rounds as the plain division does): a plane's fill waits on these.
Quotients channelsOver(Rgb c, double f) {
#if defined(__SSE2__)
    const __m128d rg = _mm_div_pd(_mm_set_pd(c.g, c.r), _mm_set1_pd(f));
    return {_mm_cvtsd_f64(rg), _mm_cvtsd_f64(_mm_unpackhi_pd(rg, rg)), c.b / f};
#else
    return {c.r / f, c.g / f, c.b / f};
#endif
}

} // namespace

PlaneFill planeFillOf(int e, double shade) {
    const bool shadingOn = (settings.settingsFlags & flagShading) != 0;
    const bool palette = shading.displayColours <= 256;
    const int pattern = shadingOn && palette ? int(8 - shade) : 0;
    Rgb colour = scene.elementColor[e];
    if (!settings.highlightName.empty() && highlighted(e)) {
        colour = settings.highlight;
    } else if (!palette && shadingOn) {
        const Quotients q = channelsOver(colour, (11 - shade) / 5);
        auto scale = [](double c) { return uint8_t(std::min(255.0, c)); };
        colour = Rgb{scale(q.r), scale(q.g), scale(q.b)};
    }
    return PlaneFill{pattern, colour};
}

namespace {

#ifdef QZ_AVX_FILLS
// Four colour channels V scaled as planeFillOf scales them, min(255, v / f), truncated.
__attribute__((target("avx2"), always_inline)) inline void scaleChannels(__m128i v, __m256d f,
                                                                         int32_t out[4]) {
    const __m256d q = _mm256_div_pd(_mm256_cvtepi32_pd(v), f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm256_cvttpd_epi32(_mm256_min_pd(q, _mm256_set1_pd(255))));
}

// planeFillRange with shading on, a true-colour display and no highlight: four planes a step
// in 256-bit lanes, every lane rounding as the plain division does. The divisions of a
// plane's colour were most of its fill.
__attribute__((target("avx2"))) void scaledFills(int first, int last, const double* shades,
                                                 PlaneFill* fills) {
    int e = first;
    for (; e + 3 <= last; e += 4) {
        const __m256d shade = _mm256_loadu_pd(shades + e);
        const __m256d f =
            _mm256_div_pd(_mm256_sub_pd(_mm256_set1_pd(11), shade), _mm256_set1_pd(5));
        const Rgb* c = &scene.elementColor[size_t(e)];
        int32_t r[4], g[4], b[4];
        scaleChannels(_mm_setr_epi32(c[0].r, c[1].r, c[2].r, c[3].r), f, r);
        scaleChannels(_mm_setr_epi32(c[0].g, c[1].g, c[2].g, c[3].g), f, g);
        scaleChannels(_mm_setr_epi32(c[0].b, c[1].b, c[2].b, c[3].b), f, b);
        for (int k = 0; k < 4; ++k)
            fills[e - first + k] =
                shades[e + k] == shades[e + k]
                    ? PlaneFill{0, Rgb{uint8_t(r[k]), uint8_t(g[k]), uint8_t(b[k])}}
                    : PlaneFill{-1, {}};
    }
    for (; e <= last; ++e)
        fills[e - first] = shades[e] == shades[e] ? planeFillOf(e, shades[e]) : PlaneFill{-1, {}};
}
#endif

} // namespace

void planeFillRange(int first, int last, const double* shades, PlaneFill* fills) {
#ifdef QZ_AVX_FILLS
    const bool scaling = (settings.settingsFlags & flagShading) && shading.displayColours > 256;
    if (shades && avxFills && scaling && settings.highlightName.empty())
        return scaledFills(first, last, shades, fills);
#endif
    for (int e = first; e <= last; ++e) {
        const double shade = shades ? shades[e] : 0;
        fills[e - first] = shade == shade ? planeFillOf(e, shade) : PlaneFill{-1, {}};
    }
}

void applyPlaneFill(DeviceContext& dc, const PlaneFill& fill) {
    setTextColor(dc, fill.colour);
    setBkColor(dc, Rgb{0, 0, 0});
    // Pattern 0 paints every pixel in the drawing colour: the same as a solid brush.
    if (fill.pattern == 0)
        selectSolidBrush(dc, fill.colour);
    else
        selectPatternBrush(dc, fillPatterns[fill.pattern]);
}

void choosePlaneFill(DeviceContext& dc, int e) {
    if (settings.settingsFlags & flagShading) {
        const double shade = frameShadeOf(e);
        if (shade == shade) shading.planeShade = shade;
    }
    applyPlaneFill(dc, planeFillOf(e, shading.planeShade));
}
