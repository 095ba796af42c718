// The settings record.
#include "records/settings.h"

Settings settings;
std::string sceneFilePath;
