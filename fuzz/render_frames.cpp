// Fuzz target: file bytes in, frames out. Every input loads (or fails into the built-in
// object) and is then drawn for a few frames of the saver's animation on a small surface with
// odd settings, without a crash, a sanitizer report or a hang. The input's last four bytes
// choose the settings, so the fuzzer steers them as it steers the scene text:
//   byte -4: the surface size, from 1 x 1 to 300 x 7
//   bytes -3, -2: the settings flags (labels, points, solid, shading, combine, background...)
//   byte -1: the colours the display reports (2 to 256, or true colour) and the frame count
#include "raster/gdi.h"
#include "platform/platform.h"
#include "records/display.h"
#include "records/settings.h"
#include "render/renderer.h"
#include "saver/motion.h"
#include "scene/loader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scenePath;

struct Size {
    int width, height;
};

// Small, thin and degenerate surfaces: every edge and clipping case within a few pixels.
const Size sizes[] = {{1, 1},  {1, 2},  {2, 1},   {3, 3},   {1, 7},   {7, 1},   {5, 4},   {16, 9},
                      {31, 2}, {2, 31}, {64, 48}, {120, 1}, {1, 120}, {300, 1}, {300, 7}, {97, 61}};

const int colourChoices[] = {1 << 24, 256, 16, 2};

unsigned char byteFromEnd(const uint8_t* data, size_t size, size_t k) {
    return size >= k ? data[size - k] : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QZSAVER_DISPLAY", "headless", 1);
    scenePath = "/tmp/qzfuzz-frames-" + std::to_string(getpid()) + ".qzl";
    std::atexit([] { std::remove(scenePath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Size surfaceSize = sizes[byteFromEnd(data, size, 4) % std::size(sizes)];
    const uint32_t flags = uint32_t(byteFromEnd(data, size, 3)) << 8 | byteFromEnd(data, size, 2);
    const unsigned char last = byteFromEnd(data, size, 1);
    const int colours = colourChoices[last % std::size(colourChoices)];
    const int frames = 1 + (last >> 2) % 4;

    FILE* file = std::fopen(scenePath.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // Each input starts from the program-start state, so a report can be replayed alone.
    resetLoadState();
    platform::setReportedColours(colours);
    settings.settingsFlags = flags;
    setFitSize(surfaceSize.width, surfaceSize.height);
    loadScene(scenePath);
    std::remove(scenePath.c_str());

    prepareView();
    Surface surface;
    createSurface(surface, surfaceSize.width, surfaceSize.height);
    DeviceContext dc;
    dc.target = &surface;
    FrameStepper stepper;
    beginFrames(stepper, surfaceSize.width, surfaceSize.height);
    std::string caption;
    for (int frame = 0; frame < frames; ++frame) {
        beforeFrame(stepper, caption);
        renderScene(dc);
        afterFrame(stepper);
    }
    return 0;
}
