// qzl gdi: runs a drawing script through the rasterizer and writes the surface as PPM.
#include "tools/qzl.h"

#include "platform/platform.h"
#include "raster/gdi_script.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A drawing script is a test case of a few hundred lines; past this it is not one.
constexpr size_t scriptLimit = size_t(16) << 20;

} // namespace

// Checks the arguments, reads the script, runs it and only then writes the image, so a script that
// fails leaves the output path untouched. Returns 2 for a bad command line and 1 for a failure in
// reading, drawing or writing.
int qzlGdi(int argc, char** argv) {
    std::string script, out;
    for (int i = 1; i < argc; ++i) {
        // A "-o" with nothing after it matches neither branch and is reported as unexpected, as is
        // a second script name. A repeated "-o" replaces the earlier path.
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
    std::string text;
    switch (platform::readSmallFile(script, scriptLimit, text)) {
    case platform::FileStatus::done:
        break;
    case platform::FileStatus::tooLarge:
        // The shift turns the byte limit back into MiB: 16 << 20 bytes prints as 16.
        std::fprintf(stderr, "qzl gdi: %s: larger than %zu MiB, too large for a drawing script\n",
                     script.c_str(), scriptLimit >> 20);
        return 1;
    case platform::FileStatus::notAFile:
        std::fprintf(stderr, "qzl gdi: %s: %s\n", script.c_str(), notAFileText(script).c_str());
        return 1;
    default:
        std::fprintf(stderr, "qzl gdi: cannot read %s\n", script.c_str());
        return 1;
    }
    Surface surface;
    // The surface is passed in empty; the script run fills it.
    const ScriptResult result = runDrawingScript(text, surface);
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
