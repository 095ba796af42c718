// The start-up values record.
#include "records/startup.h"

Startup startup;

void resetStartup() {
    startup = Startup{};
}
