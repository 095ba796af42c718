// Text labels: name parsing, live values, font size and drawing.
#include "render/labels.h"

#include "records/display.h"
#include "records/model.h"
#include "scene/numbers.h"
#include "scene/textstore.h"
#include "settings/settings.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view labelPrefix = "[TEXT/";

// Reads the next colour component from C: the number at the start of the part before the
// first "/" (all of C when there is none); C becomes the part after that "/" (or stays).
uint8_t nextComponent(std::string_view& c) {
    const size_t slash = c.find('/');
    const uint8_t value = colourByteOf(readNumberOrZero(c.substr(0, slash)));
    if (slash != std::string_view::npos) c.remove_prefix(slash + 1);
    return value;
}

void writeInteger(long long value, std::string& out) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.assign(buffer, end);
}

} // namespace

LabelSpec parseLabel(std::string_view name) {
    LabelSpec parsed;
    if (name.substr(0, labelPrefix.size()) != labelPrefix) return parsed;
    parsed.isLabel = true;
    std::string_view c = name.substr(labelPrefix.size());
    c = c.substr(0, c.find(']'));
    if (c.find('/') != std::string_view::npos) {
        parsed.colour.r = nextComponent(c);
        parsed.colour.g = nextComponent(c);
        parsed.colour.b = nextComponent(c);
    }
    parsed.text = c;
    return parsed;
}

int labelFontSize(double depth) {
    const double s =
        std::floor(34 - (depth / display.maxAbsCoordinate) * 4 * display.labelSizeFactor);
    if (s >= 34) return 34;
    return s > 2 ? int(s) : 2; // not a number gives the smallest size
}

void labelText(const LabelSpec& parsed, int i, std::string& out) {
    if (parsed.text == "z")
        out = formatNumber(std::nearbyint(scene.pointDepth[i] * 100) / 100);
    else if (parsed.text == "x")
        writeInteger(scene.pointScreenX[i], out);
    else if (parsed.text == "y")
        writeInteger(scene.pointScreenY[i], out);
    else if (parsed.text == "n")
        writeInteger(i, out);
    else
        out.assign(parsed.text);
}

void drawPointLabel(DeviceContext& dc, int i) {
    const int x = scene.pointScreenX[i], y = scene.pointScreenY[i];
    if (!(0 < x && x < dc.target->width && 0 < y && y < dc.target->height)) return;
    const LabelSpec parsed = parseLabel(scene.pointNames[i]);
    if (!parsed.isLabel) return;
    static std::string text; // kept so that labels reuse its storage frame after frame
    labelText(parsed, i, text);
    if (text.empty()) return;
    setTextColor(dc, parsed.colour);
    setBkColor(dc, display.darkBackground ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
    const FontHandle font = createFont("Arial", labelFontSize(scene.pointDepth[i]));
    selectFont(dc, font);
    textOut(dc, x, y, text);
    selectSystemFont(dc);
    deleteFont(font);
}
