// View state, rotation, projection and fitting the scene to the surface.
#include "records/camera.h"

#include "raster/processor.h"
#include "records/display.h"
#include "records/model.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Turns scene points into screen positions and depths using one shared view state. The trig
// setters and setFrameConstants derive cached values from the angles, zoom, perspective and
// distance, so they must run again after those inputs change and before points are projected.
// Projection copies the cached values, rotates each point, shifts it and divides by its depth,
// four points at a time where AVX2 is available. Fitting works on the unrotated extents and sets
// the view distance, on which the frame constants depend.
ViewState view;

void resetView() {
    view = ViewState{};
}

// Leaves the radian angles untouched. Both setters fill the same cache, so whichever ran last
// decides the rotation.
void setTrigFromDegrees() {
    const double a = radians(view.angleAlpha), b = radians(view.angleBeta),
                 g = radians(view.angleGamma);
    view.cosAlpha = std::cos(a), view.sinAlpha = std::sin(a);
    view.cosBeta = std::cos(b), view.sinBeta = std::sin(b);
    view.cosGamma = std::cos(g), view.sinGamma = std::sin(g);
}

void setTrigFromRadians() {
    view.cosAlpha = std::cos(view.alphaRad), view.sinAlpha = std::sin(view.alphaRad);
    view.cosBeta = std::cos(view.betaRad), view.sinBeta = std::sin(view.betaRad);
    view.cosGamma = std::cos(view.gammaRad), view.sinGamma = std::sin(view.gammaRad);
}

// With the default view and 640 x 480, pd is 100 / 350, about 0.286, so the centre is about
// (320.286, 240.286) and the scale is 10 * 100 = 1000.
void setFrameConstants(int width, int height) {
    const double pd = view.viewDistance != 0 ? view.perspective / view.viewDistance : 0.0;
    view.screenCentreX = pd + width * 0.5;
    view.screenCentreY = pd + height * 0.5;
    view.projectionScale = view.zoom * view.perspective;
}

short clampToShort(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for values
    // that short cannot hold.
    if (std::isnan(value)) return -32768;
    if (value >= 32767) return 32767;
    if (value <= -32768) return -32768;
    return short(value); // truncates toward zero
}

namespace {

// The projection's constants, taken from the view once for a run of points: the compiler
// would read them again after every store to the point tables, which may be the view.
struct Projection {
    double cosAlpha, sinAlpha, cosBeta, sinBeta, cosGamma, sinGamma;
    double shiftX, viewDistance, shiftZ, projectionScale, screenCentreX, screenCentreY;
};

Projection currentProjection() {
    // Filled by position: the order must match the fields of Projection, and as all are doubles, a
    // swap would still compile.
    return Projection{view.cosAlpha, view.sinAlpha,        view.cosBeta,       view.sinBeta,
                      view.cosGamma, view.sinGamma,        view.shiftX,        view.viewDistance,
                      view.shiftZ,   view.projectionScale, view.screenCentreX, view.screenCentreY};
}

// rotateViewPoint with the angles of C.
inline void rotate(const Projection& c, double x, double y, double z, double& rx, double& ry,
                   double& rz) {
    // Each turn feeds the next: z1 enters the turn about y, then x2 and y1 the turn about z. With
    // alpha 90 degrees and the others 0, (0, 1, 0) becomes (0, 0, 1), up to rounding.
    const double y1 = c.cosAlpha * y - c.sinAlpha * z;
    const double z1 = c.sinAlpha * y + c.cosAlpha * z;
    const double x2 = c.cosBeta * x - c.sinBeta * z1;
    const double z2 = c.sinBeta * x + c.cosBeta * z1;
    rx = c.cosGamma * x2 - c.sinGamma * y1;
    ry = c.sinGamma * x2 + c.cosGamma * y1;
    rz = z2;
}

// projectPoint with the constants of C.
__attribute__((always_inline)) inline void project(const Projection& c, int i) {
    double x3, y3, z2;
    rotate(c, scene.pointX[i], scene.pointY[i], scene.pointZ[i], x3, y3, z2);
    // The rotated y axis is the viewing direction. With the default view at 640 x 480, point (7,
    // 0, 0) has u = 7, depth = 350 and v = -1, so x is -7000 / 350 + 320.286, stored as 300, and y
    // is 240.286 - 2.857, stored as 237.
    const double u = x3 + c.shiftX;
    double depth = y3 + c.viewDistance;
    const double v = z2 + c.shiftZ;
    // Keeps the divisions below finite for a point level with the eye; the replaced depth is also
    // what gets stored.
    if (depth == 0) depth = -1;
    scene.pointDepth[i] = depth;
    scene.pointScreenX[i] = clampToShort((-u * c.projectionScale) / depth + c.screenCentreX);
    scene.pointScreenY[i] = clampToShort(c.screenCentreY + (v * c.projectionScale) / depth);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QZ_AVX_PROJECTION 1

const bool avxProjection = processorHasAvx2();

// K times each lane of V.
__attribute__((target("avx2"), always_inline)) inline __m256d times(double k, __m256d v) {
    return _mm256_mul_pd(_mm256_set1_pd(k), v);
}

// clampToShort of each lane, in the low four 16-bit lanes: max returns its second operand for
// a NaN, so a NaN clamps to -32768.
__attribute__((target("avx2"), always_inline)) inline __m128i toShorts(__m256d value) {
    // Clamping comes before the conversion because cvttpd yields the lowest int for any value
    // outside the int range, which would turn a large positive coordinate into -32768.
    const __m256d clamped =
        _mm256_min_pd(_mm256_max_pd(value, _mm256_set1_pd(-32768)), _mm256_set1_pd(32767));
    const __m128i whole = _mm256_cvttpd_epi32(clamped);
    return _mm_packs_epi32(whole, whole); // in range: packs nothing away
}

// project for points I .. I + 3 in 256-bit lanes: the same steps in the same order, each lane
// rounding as the plain code does (built without FMA, so no multiply-add is fused).
__attribute__((target("avx2"))) void projectFour(const Projection& c, int i) {
    // Unaligned loads, because a run may start at any index. Points i to i + 3 must all be stored.
    const __m256d x = _mm256_loadu_pd(&scene.pointX[size_t(i)]);
    const __m256d y = _mm256_loadu_pd(&scene.pointY[size_t(i)]);
    const __m256d z = _mm256_loadu_pd(&scene.pointZ[size_t(i)]);
    const __m256d y1 = _mm256_sub_pd(times(c.cosAlpha, y), times(c.sinAlpha, z));
    const __m256d z1 = _mm256_add_pd(times(c.sinAlpha, y), times(c.cosAlpha, z));
    const __m256d x2 = _mm256_sub_pd(times(c.cosBeta, x), times(c.sinBeta, z1));
    const __m256d z2 = _mm256_add_pd(times(c.sinBeta, x), times(c.cosBeta, z1));
    const __m256d x3 = _mm256_sub_pd(times(c.cosGamma, x2), times(c.sinGamma, y1));
    const __m256d y3 = _mm256_add_pd(times(c.sinGamma, x2), times(c.cosGamma, y1));
    const __m256d u = _mm256_add_pd(x3, _mm256_set1_pd(c.shiftX));
    __m256d depth = _mm256_add_pd(y3, _mm256_set1_pd(c.viewDistance));
    const __m256d v = _mm256_add_pd(z2, _mm256_set1_pd(c.shiftZ));
    const __m256d zero = _mm256_setzero_pd();
    // Picks -1 only in lanes equal to zero, negative zero included; a NaN lane stays NaN, as with
    // the plain comparison.
    depth = _mm256_blendv_pd(depth, _mm256_set1_pd(-1), _mm256_cmp_pd(depth, zero, _CMP_EQ_OQ));
    _mm256_storeu_pd(&scene.pointDepth[size_t(i)], depth);
    // Flipping the sign bit negates exactly as unary minus does, zeros included; 0 - u would give
    // a different sign for zero.
    const __m256d negU = _mm256_xor_pd(u, _mm256_set1_pd(-0.0));
    const __m256d sx = _mm256_add_pd(_mm256_div_pd(times(c.projectionScale, negU), depth),
                                     _mm256_set1_pd(c.screenCentreX));
    const __m256d sy = _mm256_add_pd(_mm256_set1_pd(c.screenCentreY),
                                     _mm256_div_pd(times(c.projectionScale, v), depth));
    // Writes 64 bits, exactly the four shorts of these points, so later entries stay untouched.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&scene.pointScreenX[size_t(i)]), toShorts(sx));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&scene.pointScreenY[size_t(i)]), toShorts(sy));
}
#endif

} // namespace

void rotateViewPoint(double x, double y, double z, double& rx, double& ry, double& rz) {
    rotate(currentProjection(), x, y, z, rx, ry, rz);
}

void projectPoint(int i) {
    project(currentProjection(), i);
}

void projectPointRange(int first, int last) {
    const Projection c = currentProjection();
    int i = first;
#ifdef QZ_AVX_PROJECTION
    // Whole groups of four only; the plain loop takes the rest. For points 1 to 10, the groups are
    // 1-4 and 5-8, leaving 9 and 10. An empty range runs neither loop.
    if (avxProjection)
        for (; i + 3 <= last; i += 4)
            projectFour(c, i);
#endif
    for (; i <= last; ++i)
        project(c, i);
}

namespace {

// The x and y extent of the scene's points, the origin included.
void sceneExtents(double& extentX, double& extentY) {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The second bound keeps the loop inside the tables if pointCount exceeds them. A NaN
    // coordinate leaves the extents as they are, since std::min and std::max return their first
    // argument then.
    for (int i = 1; i <= scene.pointCount && i < storedPoints(); ++i) {
        minX = std::min(minX, scene.pointX[i]);
        maxX = std::max(maxX, scene.pointX[i]);
        minY = std::min(minY, scene.pointY[i]);
        maxY = std::max(maxY, scene.pointY[i]);
    }
    extentX = maxX - minX, extentY = maxY - minY;
}

double scaleFor(double extentX, double extentY, double width, double height) {
    const double sW = (width / std::max(extentX, 1.0)) * 0.5;
    const double sH = (height / std::max(extentY, 1.0)) * 0.5;
    return std::min(sW, sH);
}

} // namespace

double fitScale(int width, int height) {
    double extentX, extentY;
    sceneExtents(extentX, extentY);
    return scaleFor(extentX, extentY, width, height);
}

bool fitToScreen() {
    view.perspective = 100;
    view.shadeReference = 300;
    double extentX, extentY;
    sceneExtents(extentX, extentY);
    const double s = scaleFor(extentX, extentY, display.fitWidth, display.fitHeight);
    // Solves zoom * perspective / distance = s, so that a point at that depth is drawn at s pixels
    // per unit: zoom 10 and s = 1.6 give 625. The floor keeps the divisor above zero when an
    // infinite extent or a zero fit size makes s 0.
    view.viewDistance = (100 * view.zoom) / std::max(s, 0.000001);
    return std::isfinite(extentX) && std::isfinite(extentY);
}
