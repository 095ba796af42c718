// The end of the program on an error that nothing can recover from.
#include "platform/fatal.h"

#include "platform/platform.h"

#include <cstdlib>

void fatalError(const std::string& message) {
    platform::messageBox(message, "QZ!Saver");
    std::exit(1);
}
