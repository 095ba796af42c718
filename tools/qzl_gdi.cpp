// qzl gdi: runs a drawing script through the rasterizer and writes the surface as PPM.
#include "tools/qzl.h"

#include "raster/gdi_script.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <string>

int qzlGdi(int argc, char** argv) {
    std::string script, out;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            out = argv[++i];
        else if (script.empty() && argv[i][0] != '-')
            script = argv[i];
        else {
            std::fprintf(stderr, "qzl gdi: unexpected argument '%s'\n", argv[i]);
            return 2;
        }
    }
    if (script.empty() || out.empty()) {
        std::fprintf(stderr, "usage: qzl gdi CASE.txt -o out.ppm\n");
        return 2;
    }
    const auto text = platform::readFile(script);
    if (!text) {
        std::fprintf(stderr, "qzl gdi: cannot read %s\n", script.c_str());
        return 1;
    }
    Surface surface;
    const ScriptResult result = runDrawingScript(*text, surface);
    if (!result.ok) {
        std::fprintf(stderr, "qzl gdi: %s: %s\n", script.c_str(), result.error.c_str());
        return 1;
    }
    if (!platform::writePpm(out, surface)) {
        std::fprintf(stderr, "qzl gdi: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
