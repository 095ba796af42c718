// qzl dump: each scene file loaded as the saver loads it, printed as one JSON object per line.
#include "tools/qzl.h"

#include "platform/platform.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "scene/loader.h"
#include "scene/reader.h"
#include "settings/settings.h"
#include "tools/file_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

void putJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and
        // pass the test for control characters below.
        const unsigned char c = (unsigned char)ch;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // Values 0x80 to 0xFF need exactly two bytes in UTF-8. For 0xE9 the top bits give 0xC0
            // | 3 = 0xC3 and the low six give 0x80 | 0x29 = 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

namespace {

void putString(std::string& out, std::string_view text) {
    putJsonString(out, text);
}

// The shortest form that reads back as the same double; null when it is not finite.
void putNumber(std::string& out, double value) {
    // JSON has no spelling for NaN or infinity, and to_chars would write one that breaks the line
    // for a parser.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The shortest form of a double is at most 24 characters, so it fits. to_chars writes no
    // terminator, which is why the text is taken up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void putInt(std::string& out, long long value) {
    out += std::to_string(value);
}

// The last character decides the comma: straight after the opening brace there is none. OUT must
// not be empty. A value that ends in a brace inside a string does no harm, as its closing quote
// comes last.
void putKey(std::string& out, const char* key) {
    if (out.back() != '{') out += ',';
    putString(out, key);
    out += ':';
}

// Each point is an array of name, x, y, z and radius, in that order. Points are numbered from 1 up
// to and including pointCount.
void putPoints(std::string& out) {
    out += '[';
    for (int k = 1; k <= scene.pointCount; ++k) {
        if (k > 1) out += ',';
        out += '[';
        putString(out, pointNameAt(k));
        // The count can exceed what the radius array holds, so the index is checked first and a
        // point past the stored ones gets radius 0.
        for (double v : {pointXAt(k), pointYAt(k), pointZAt(k),
                         k < storedPoints() ? scene.pointRadius[k] : 0.0}) {
            out += ',';
            putNumber(out, v);
        }
        out += ']';
    }
    out += ']';
}

// Each element is an array of its name, the plane flag, the colour as [r,g,b] and the list of its
// point slots, for example ["A",true,[255,0,0],[1,2,3]].
void putElements(std::string& out) {
    out += '[';
    for (int e = 1; e <= scene.elementCount; ++e) {
        // An element past the stored ones is still listed, but as no plane and with a default Rgb,
        // so the flag and colour arrays are not read beyond their end.
        const bool stored = e < storedElements();
        if (e > 1) out += ',';
        out += '[';
        putString(out, elementNameAt(e));
        out += stored && scene.elementIsPlane[e] ? ",true,[" : ",false,[";
        const Rgb c = stored ? scene.elementColor[e] : Rgb{};
        out += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
        out += "],[";
        for (int j = 1; j <= pointCountAt(e); ++j) {
            if (j > 1) out += ',';
            putInt(out, slotAt(e, j));
        }
        out += "]]";
    }
    out += ']';
}

// Apart from the file name, everything comes from the global records the last load filled, so this
// must run after loadScene and before the next file is loaded. The key order is fixed by the order
// of the calls here.
std::string sceneJson(const std::string& file) {
    std::string out = "{";
    putKey(out, "file"), putString(out, file);
    putKey(out, "failed"), out += loadOutcome.failed ? "true" : "false";
    putKey(out, "pointCount"), putInt(out, scene.pointCount);
    putKey(out, "elementCount"), putInt(out, scene.elementCount);
    putKey(out, "maxElementPoints"), putInt(out, scene.maxElementPoints);
    putKey(out, "planeCount"), putInt(out, scene.planeCount);
    putKey(out, "solidMode"), out += display.solidMode ? "true" : "false";
    putKey(out, "optionLineCount"), putInt(out, keyframes.optionLineCount);
    putKey(out, "optionLines"), out += '[';
    // Option lines are counted from 1, like points and elements; with a count of 0 the array stays
    // empty.
    for (int k = 1; k <= keyframes.optionLineCount; ++k) {
        if (k > 1) out += ',';
        putString(out, keyframes.optionLines[k]);
    }
    out += ']';
    putKey(out, "highlightName"), putString(out, settings.highlightName);
    putKey(out, "objectName"), putString(out, reader.objectName);
    putKey(out, "viewDistance"), putNumber(out, view.viewDistance);
    putKey(out, "perspective"), putNumber(out, view.perspective);
    putKey(out, "shadeReference"), putNumber(out, view.shadeReference);
    putKey(out, "points"), putPoints(out);
    putKey(out, "elements"), putElements(out);
    out += "}\n";
    return out;
}

int usage() {
    std::fprintf(stderr, "usage: qzl dump [--size WxH] [--settings FILE] FILE...\n");
    return 2;
}

} // namespace

// Returns 2 for a bad command line, and 1 when the settings file cannot be read or any scene file
// is missing. A missing file does not stop the files after it. A load that fails shows only in the
// "failed" key and leaves the exit code alone.
int qzlDump(int argc, char** argv) {
    FileOptions o;
    // Either side of --size may be 0: the fit takes a zero-sized surface too.
    if (!parseFileOptions(argc, argv, false, 0, o)) return usage();
    if (!settingsFileReadable("qzl dump", o.settingsFile)) return 1;
    // A missing scene file is dumped as the loader leaves the scene, and fails the command.
    int status = 0;
    for (const std::string& file : o.files) {
        // What scene preparation does before a load.
        if (o.settingsFile.empty())
            setDefaultSettings();
        else
            loadSettingsFrom(o.settingsFile);
        // Set before loadScene, and again for each file, so that every load starts from the same
        // size and settings whatever the file before it did.
        setFitSize(o.width, o.height);
        if (!platform::fileExists(file)) {
            std::fprintf(stderr, "qzl dump: %s: %s\n", file.c_str(), notAFileText(file).c_str());
            status = 1;
        }
        loadScene(file);
        const std::string json = sceneJson(file);
        std::fwrite(json.data(), 1, json.size(), stdout);
    }
    return status;
}
