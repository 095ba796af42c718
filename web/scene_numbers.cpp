// scene_numbers FILE...: loads each file as `qzl dump` does (default settings, 640 x 480)
// and prints the bits of the numbers the load produced, one line per value in hexadecimal,
// so that a check can compare them with the native build's dump without any formatting in
// between: the view distance, perspective and shade reference, then x, y, z and radius of
// every point.
#include "platform/progress.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "scene/loader.h"
#include "scene/reader.h"
#include "settings/settings.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

void putBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::printf("%016" PRIx64 "\n", bits);
}

} // namespace

int main(int argc, char** argv) {
    progressEcho = false;
    for (int i = 1; i < argc; ++i) {
        setDefaultSettings();
        display.fitWidth = 640;
        display.fitHeight = 480;
        loadScene(argv[i]);
        std::printf("%s %d\n", loadOutcome.failed ? "failed" : "loaded", int(scene.pointCount));
        putBits(view.viewDistance);
        putBits(view.perspective);
        putBits(view.shadeReference);
        for (int k = 1; k <= scene.pointCount; ++k) {
            putBits(pointXAt(k));
            putBits(pointYAt(k));
            putBits(pointZAt(k));
            putBits(k < storedPoints() ? scene.pointRadius[k] : 0.0);
        }
    }
    return 0;
}
