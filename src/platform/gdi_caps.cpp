// The device capabilities the platform reports for the drawing target.
#include "platform/internal.h"
#include "platform/platform.h"

namespace platform {

namespace {

// 0 until first asked; then 256 for a palette display, anything else for true colour.
// Written by setReportedColours, or on first use from QZSAVER_COLOURS.
long reportedColours = 0;

bool paletteDisplay() {
    if (reportedColours == 0) reportedColours = internal::envInteger("QZSAVER_COLOURS", 1L << 24);
    return reportedColours <= 256;
}

} // namespace

int colourPlanes() {
    return 1;
}

int bitsPerPixel() {
    return paletteDisplay() ? 8 : 24;
}

void setReportedColours(int colours) {
    reportedColours = colours > 0 ? colours : 0;
}

} // namespace platform
