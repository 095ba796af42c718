// What the browser build has no use for: PNG encoding. The page saves pictures through the
// canvas itself, and headless frame capture is not offered.
#include "raster/image_codec.h"

namespace raster {

std::optional<std::string> encodePng(const Surface&) {
    return std::nullopt;
}

bool decodePng(const std::string&, Surface&) {
    return false;
}

} // namespace raster
