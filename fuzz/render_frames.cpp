// Fuzz target: file bytes in, frames out. Every input loads (or fails into the built-in
// object) and is then drawn for a few frames of the saver's animation on a small surface with
// odd settings, without a crash, a sanitizer report or a hang. Each frame is drawn twice, on
// one thread and in bands by a small pool, and both must give the same bytes (and leave the
// same carried plane shade). The input's last four bytes choose the settings, so the fuzzer
// steers them as it steers the scene text:
//   byte -4: the surface size, from 1 x 1 to 300 x 7
//   bytes -3, -2: the settings flags (labels, points, solid, shading, combine, background...)
//   byte -1: the colours the display reports (2 to 256, or true colour) and the frame count
#include "platform/platform.h"
#include "raster/gdi.h"
#include "records/display.h"
#include "records/model.h"
#include "records/settings.h"
#include "render/pool.h"
#include "render/renderer.h"
#include "render/shading.h"
#include "saver/motion.h"
#include "geometry/count.h"
#include "scene/annotate.h"
#include "scene/loader.h"
#include "scene/loadfault.h"
#include "scene/options.h"
#include "scene/reader.h"
#include "scene/textstore.h"
#include "target_setup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

struct Size {
    int width, height;
};

// Small, thin and degenerate surfaces: every edge and clipping case within a few pixels.
const Size sizes[] = {{1, 1},  {1, 2},  {2, 1},   {3, 3},   {1, 7},   {7, 1},   {5, 4},   {16, 9},
                      {31, 2}, {2, 31}, {64, 48}, {120, 1}, {1, 120}, {300, 1}, {300, 7}, {97, 61}};

const int colourChoices[] = {1 << 24, 256, 16, 2};

// The threads of the banded frame: the caller and two of the pool, which sleep between
// rounds, so that a worker pinned to one core keeps to it.
constexpr int bandThreads = 3;

// A frame costs about a pass over the points and the elements, and one input should stay
// within a few milliseconds. A scene whose counting pass finds more points and elements than
// largeScene is not loaded at all: its statement pass and clean-up would cost many times its
// frames, and the load target covers such loads. The counts are 16-bit figures that a file can
// wrap back to small ones, so the tables may still come out larger: then only the first
// elements are drawn, for one frame.
constexpr int largeScene = 2000;
constexpr int drawnElements = 2000;

// The points and elements the counting pass finds in the input (with what copy blocks,
// rotations and drags add), from the loader's own passes before any table is built: -1 when
// they fault (the load then fails as quickly), 32767 when a figure wraps below 0. Leaves the
// load state for resetLoadState.
int countedSize(const uint8_t* data, size_t size) {
    resetLoadState();
    resetLoadWork();
    try {
        fillTextStoreFrom(std::string_view(reinterpret_cast<const char*>(data), size));
        extractOptions();
        annotateBlockHeaders(textStore.chunkCount);
        countScene();
    } catch (const LoadFault&) {
        return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (scene.pointCount < 0 || scene.elementCount < 0) return 32767;
    return scene.pointCount + scene.elementCount;
}

unsigned char byteFromEnd(const uint8_t* data, size_t size, size_t k) {
    return size >= k ? data[size - k] : 0;
}

// The frame on one thread into ONE, then from the same carried shade in bands into MANY.
void drawBothWays(DeviceContext& one, DeviceContext& many) {
    const double shadeBefore = shading.planeShade;
    renderThreads = 1;
    renderScene(one);
    const double shadeOne = shading.planeShade;
    shading.planeShade = shadeBefore;
    renderThreads = bandThreads;
    renderScene(many);
    require(std::memcmp(&shading.planeShade, &shadeOne, sizeof shadeOne) == 0,
            "the bands leave the plane shade of one thread");
    const Surface& a = *one.target;
    const Surface& b = *many.target;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) {
            std::fprintf(stderr, "fuzz: first differing pixel at x %zu y %zu of %d x %d\n",
                         i % size_t(a.width), i / size_t(a.width), a.width, a.height);
            require(false, "the bands draw the frame of one thread");
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzTarget();
    pool::setSpinning(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Size surfaceSize = sizes[byteFromEnd(data, size, 4) % std::size(sizes)];
    const uint32_t flags = uint32_t(byteFromEnd(data, size, 3)) << 8 | byteFromEnd(data, size, 2);
    const unsigned char last = byteFromEnd(data, size, 1);
    const int colours = colourChoices[last % std::size(colourChoices)];
    int frames = 1 + (last >> 2) % 4;

    // Rejected: libFuzzer keeps no large scene in this target's corpus.
    if (countedSize(data, size) > largeScene) return -1;
    const std::string path = writeInputFile("frames.qzl", data, size);
    // Each input starts from the program-start state, so a report can be replayed alone.
    resetLoadState();
    resetShading();
    platform::setReportedColours(colours);
    settings.settingsFlags = flags;
    setFitSize(surfaceSize.width, surfaceSize.height);
    loadScene(path);
    if (scene.pointCount + scene.elementCount > largeScene) frames = 1;
    prepareView();
    scene.elementCount = int16_t(std::min<int>(scene.elementCount, drawnElements));

    Surface oneSurface, manySurface;
    createSurface(oneSurface, surfaceSize.width, surfaceSize.height);
    createSurface(manySurface, surfaceSize.width, surfaceSize.height);
    DeviceContext one, many;
    one.target = &oneSurface;
    many.target = &manySurface;
    FrameStepper stepper;
    beginFrames(stepper, surfaceSize.width, surfaceSize.height);
    std::string caption;
    for (int frame = 0; frame < frames; ++frame) {
        beforeFrame(stepper, caption);
        drawBothWays(one, many);
        afterFrame(stepper);
    }
    return 0;
}
