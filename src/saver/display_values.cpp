// The display values record.
#include "saver/display.h"

Display display;

void resetDisplay() {
    display = Display{};
}
