// Configuration mode. (Placeholder until the dialog lands.)
#include "settings/config_dialog.h"

#include "startup/startup.h"

platform::DialogSpec configDialogSpec() { return {}; }

void runConfiguration() {}
