// Fuzz target: file bytes in, scene out. Every input must load (or fail into the built-in
// object) without a crash, a sanitizer report or a hang, and leave a drawable scene.
#include "records/camera.h"
#include "records/model.h"
#include "scene/loader.h"
#include "target_setup.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// What the renderer relies on after any load.
void checkScene() {
    require(scene.pointCount > 0 && scene.elementCount > 0, "a load ends with a drawable scene");
    require(scene.pointCount < storedPoints(), "points 1..pointCount are stored");
    require(scene.elementCount < storedElements(), "elements 1..elementCount are stored");
    for (int p = 0; p < storedPoints(); ++p)
        require(std::isfinite(scene.pointX[p]) && std::isfinite(scene.pointY[p]) &&
                    std::isfinite(scene.pointZ[p]) && std::isfinite(scene.pointRadius[p]),
                "no NaN or infinity in the scene");
    for (int e = 1; e <= scene.elementCount; ++e) {
        const int count = scene.elementPointCount[e];
        require(count >= 0 && count < scene.elementSlots[e].room, "point slots within the table");
        for (int j = 1; j <= count; ++j)
            require(elementPoint(e, j) >= 1, "references below 1 are mended");
    }
    require(std::isfinite(view.viewDistance), "the fitted distance is finite");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeInputFile("scene.qzl", data, size);
    // Each input starts from the program-start state, so a report can be replayed alone.
    resetLoadState();
    loadScene(path);
    checkScene();
    return 0;
}
