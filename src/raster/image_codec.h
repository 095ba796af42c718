// Surfaces as image bytes: PNG (through libpng) and binary PPM, encoded and decoded in memory.
// Reading and writing the files is the platform's (platform.h), which replaces them atomically.
#pragma once

#include "raster/gdi.h"

#include <optional>
#include <string>

namespace raster {

// The surface as an 8-bit RGB PNG; nothing when libpng fails.
std::optional<std::string> encodePng(const Surface& surface);

// An 8-bit RGB or RGBA PNG (other depths are converted) into the surface. False when DATA is
// not such an image; the surface is then unspecified.
bool decodePng(const std::string& data, Surface& surface);

// The surface as binary PPM (P6, maxval 255).
std::string encodePpm(const Surface& surface);

// A binary PPM with maxval 255 into the surface. False when DATA is not such an image (sizes
// are checked against the data's length before allocating).
bool decodePpm(const std::string& data, Surface& surface);

} // namespace raster
