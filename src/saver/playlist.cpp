// Saver mode. (Placeholder until the playlist lands.)
#include "startup/startup.h"

void runSaver() {}
