// A frame allocates no memory once the scene has been drawn once.
#include "render/renderer.h"

#include "fixture.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// Counted only while `counting` is set; every test of this program goes through these.
bool counting = false;
long allocations = 0;

void* allocate(size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

// Planes, lines and discs, labels too, seen from two views with different depth orders.
void buildScene() {
    startScene(200, 120);
    for (int k = 0; k < 40; ++k) {
        const double x = (k % 8) * 12 - 45, y = (k / 8) * 12 - 30, z = (k * 7) % 11;
        const Rgb colour{uint8_t(40 * k), uint8_t(255 - 5 * k), uint8_t(90)};
        addSquare(x, y, x + 10, y + 10, z, colour, k % 5 ? "part" : "door");
    }
    for (int k = 0; k < 30; ++k) {
        const int a = addPoint(k * 3 - 45, -40, k, k % 3), b = addPoint(k * 3 - 40, 40, -k);
        addElement(false, {}, {a, b}, k % 4 ? "rail" : "door rail");
    }
    addPoint(0, 0, 20, 0, "[TEXT/255/0/0/z]");
    addPoint(10, 10, 20, 0, "[TEXT/x]");
    addPoint(-10, 10, 20, 0, "[TEXT/A fixed text]");
}

TEST(Allocation, SecondFrameAllocatesNothing) {
    struct Case {
        uint32_t flags;
        long long colours;
    } cases[] = {
        {flagDarkBackground | flagSolid | flagShading | flagPoints, 1 << 24},
        {flagSolid | flagShading | flagPoints | flagCombine, 256},
        {flagDarkBackground | flagPoints, 1 << 24},
        {flagDarkBackground | flagSolid | flagShading | flagPoints | flagLabels, 1 << 24},
    };
    for (const Case& c : cases) {
        buildScene();
        drawWith(c.flags);
        settings.highlightName = "door";
        platform::setReportedColours(int(c.colours));
        Canvas canvas(320, 240);
        // Both views drawn once: the rasterizer's scratch and the glyph cache have then seen
        // every shape and character of them.
        const double gamma = view.gammaRad;
        for (double turn : {0.0, 0.3})
            view.gammaRad = gamma + turn, renderScene(canvas.dc);
        allocations = 0;
        counting = true;
        for (double turn : {0.0, 0.3})
            view.gammaRad = gamma + turn, renderScene(canvas.dc);
        counting = false;
        EXPECT_EQ(allocations, 0) << "flags " << c.flags;
    }
    platform::setReportedColours(1 << 24);
}

} // namespace
