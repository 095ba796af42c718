// Text labels: points named "[TEXT/...]" drawn as text at their projected position.
#pragma once

#include "raster/gdi.h"

#include <string>
#include <string_view>

// What a point's name asks to show, before live values are put in.
struct LabelSpec {
    bool isLabel = false;
    Rgb colour{255, 255, 255};
    std::string_view text; // a view into the name; "z", "x", "y", "n" are codes
};

// Reads NAME as a label: the prefix "[TEXT/", the content up to the first "]", and either
// "red/green/blue/text" (components by the scene number reader, low eight bits) or a text
// alone in white. Not a label when the prefix (case-sensitive) is missing.
LabelSpec parseLabel(std::string_view name);

// The face every label is drawn in.
inline constexpr const char* labelFace = "Arial";

// The font cell height for a label at DEPTH: min(34, max(2, floor(34 - (depth /
// maxAbsCoordinate) * 4 * labelSizeFactor))).
int labelFontSize(double depth);

// Writes into OUT the text label point I shows for PARSED: the depth rounded to two decimals in
// the parameter file's number format for "z", the screen x or y or the point number for "x",
// "y", "n", else the text itself. Reuses OUT's storage.
void labelText(const LabelSpec& parsed, int i, std::string& out);

// Draws point I's label when its name makes one and the point falls strictly within DC's
// target: text colour from the name, background black on a dark background and
// white on a light one (it shows in opaque mode only), a font of labelFontSize made, used
// and deleted. Leaves the system font selected; changes the text and background colours.
void drawPointLabel(DeviceContext& dc, int i);
