// The display values record.
#include "records/display.h"

Display display;

void resetDisplay() {
    display = Display{};
}
