// What the browser build has no use for: PNG files. The page saves pictures through the
// canvas itself, and headless frame capture is not offered.
#include "platform/platform.h"

namespace platform {

bool writePng(const std::string&, const Surface&) {
    return false;
}

bool readPng(const std::string&, Surface&) {
    return false;
}

} // namespace platform
