// Binary PPM, in memory.
#include "raster/image_codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>

namespace raster {

// Writes a surface as a text header followed by three bytes per pixel, and reads such data back.
// The decoder parses the header with one cursor, checks the sizes against the bytes that remain,
// and only then creates the surface and fills it. Both directions keep red in bits 16 to 23, green
// in 8 to 15 and blue in 0 to 7.
std::string encodePpm(const Surface& surface) {
    std::string data =
        "P6\n" + std::to_string(surface.width) + " " + std::to_string(surface.height) + "\n255\n";
    data.reserve(data.size() + surface.pixels.size() * 3);
    for (uint32_t p : surface.pixels) {
        data += char(p >> 16);
        data += char(p >> 8);
        data += char(p);
    }
    return data;
}

bool decodePpm(const std::string& data, Surface& surface) {
    // Header: P6, width, height, maxval, each separated by one or more blanks, then one
    // blank before the pixels.
    size_t pos = 0;
    // Leaves pos just after the number, so the next call starts at its separator.
    auto field = [&](long long& value) {
        while (pos < data.size() && std::isspace((unsigned char)data[pos]))
            ++pos;
        const auto [end, ec] = std::from_chars(data.data() + pos, data.data() + data.size(), value);
        if (ec != std::errc()) return false;
        pos = size_t(end - data.data());
        return true;
    };
    if (data.compare(0, 2, "P6") != 0) return false;
    pos = 2;
    long long width = 0, height = 0, maxval = 0;
    if (!field(width) || !field(height) || !field(maxval) || maxval != 255) return false;
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return false;
    if (pos >= data.size()) return false;
    // Skips exactly one byte, since a first pixel byte may itself look like a blank.
    ++pos;
    // Dividing avoids overflow in width * height * 3. For 2 x 2 pixels, 11 bytes give 11 / 3 / 2 =
    // 1, below 2, and fail; 12 give 2 and pass.
    if ((unsigned long long)(data.size() - pos) / 3 / std::max(width, 1LL) <
        (unsigned long long)height)
        return false;
    createSurface(surface, int(width), int(height));
    const unsigned char* src = reinterpret_cast<const unsigned char*>(data.data()) + pos;
    for (size_t i = 0; i < surface.pixels.size(); ++i, src += 3)
        surface.pixels[i] = (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
    return true;
}

} // namespace raster
