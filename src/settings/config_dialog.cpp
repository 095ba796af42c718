// Configuration mode. (Placeholder until the dialog lands.)
#include "startup/startup.h"

void runConfiguration() {}
