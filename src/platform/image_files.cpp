// Image files: the rasterizer's encodings, read whole and replaced atomically.
#include "platform/platform.h"
#include "raster/image_codec.h"

namespace platform {

bool writePng(const std::string& path, const Surface& surface) {
    const auto data = raster::encodePng(surface);
    // When encoding yields nothing, the write is skipped, so a file already at the path stays as
    // it was.
    return data && writeFileAtomic(path, *data);
}

bool readPng(const std::string& path, Surface& surface) {
    const auto data = readFile(path);
    // An unreadable file ends here with the surface untouched, since the decoder runs only on data
    // that was read.
    return data && raster::decodePng(*data, surface);
}

bool writePpm(const std::string& path, const Surface& surface) {
    // Unlike the PNG encoder's, this result is not tested first, so false comes from the write
    // alone.
    return writeFileAtomic(path, raster::encodePpm(surface));
}

bool readPpm(const std::string& path, Surface& surface) {
    const auto data = readFile(path);
    return data && raster::decodePpm(*data, surface);
}

} // namespace platform
