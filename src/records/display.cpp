// The display values record.
#include "records/display.h"

#include <algorithm>

// Holds the shared display record and clamps fit sizes so the 16-bit casts cannot wrap.
Display display;

void setFitSize(int width, int height) {
    display.fitWidth = int16_t(std::clamp(width, 0, 32767));
    display.fitHeight = int16_t(std::clamp(height, 0, 32767));
}

void resetDisplay() {
    display = Display{};
}
