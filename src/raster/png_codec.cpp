// PNG through libpng, in memory.
#include "raster/image_codec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace raster {

namespace {

// Converts between surfaces of packed 32-bit pixels and PNG bytes held in a string. Encoding packs
// each surface row into three bytes per pixel and hands it to libpng, whose write callback appends
// to the output string. Decoding pulls bytes through a read callback with a cursor, has libpng
// reduce other formats to 8-bit RGB, and repacks the rows. In both directions a libpng error jumps
// back to the setjmp, so the structs are destroyed on success and failure alike.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// A null flush callback would make libpng use its default one, which expects a FILE as the io
// pointer.
void flushNothing(png_structp) {}

// The unread rest of a PNG held in memory.
struct PngSource {
    const std::string& data;
    size_t at = 0;
};

void readFromString(png_structp png, png_bytep out, png_size_t length) {
    auto& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    // at never passes the size, so the subtraction cannot wrap. png_error does not return, so
    // nothing is copied from a short source.
    if (source.data.size() - source.at < length) png_error(png, "truncated");
    std::memcpy(out, source.data.data() + source.at, length);
    source.at += length;
}

// The top byte of a pixel is dropped: 0x00FF8001 becomes 255, 128, 1.
void packRgbRow(const uint32_t* src, int width, png_byte* row) {
    for (int x = 0; x < width; ++x) {
        row[3 * x] = png_byte(src[x] >> 16);
        row[3 * x + 1] = png_byte(src[x] >> 8);
        row[3 * x + 2] = png_byte(src[x]);
    }
}

} // namespace

std::optional<std::string> encodePng(const Surface& surface) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::string out;
    std::vector<png_byte> row(size_t(surface.width) * 3);
    volatile bool ok = png && info;
    // setjmp returns zero at first; a libpng error returns here with a nonzero value and skips the
    // remaining writes.
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_set_write_fn(png, &out, appendToString, flushNothing);
        png_set_IHDR(png, info, surface.width, surface.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < surface.height; ++y) {
            packRgbRow(&surface.pixels[size_t(y) * surface.width], surface.width, row.data());
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    if (!ok) return std::nullopt;
    return out;
}

bool decodePng(const std::string& data, Surface& surface) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngSource source{data};
    volatile bool ok = png && info;
    std::vector<png_byte> row;
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_set_read_fn(png, &source, readFromString);
        png_read_info(png, info);
        png_set_strip_16(png);
        png_set_palette_to_rgb(png);
        png_set_gray_to_rgb(png);
        png_set_strip_alpha(png);
        // Must follow the transformation requests, so that the row size read below is that of the
        // converted RGB rows.
        png_read_update_info(png, info);
        const int width = int(png_get_image_width(png, info));
        const int height = int(png_get_image_height(png, info));
        createSurface(surface, width, height);
        row.resize(png_get_rowbytes(png, info));
        for (int y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
            for (int x = 0; x < width; ++x)
                surface.pixels[size_t(y) * width + x] =
                    (uint32_t(row[3 * x]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

} // namespace raster
