// PNG files through libpng.
#include "platform/gdi.h"
#include "platform/platform.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace platform {

// Moves pixels between a Surface, whose words hold 0xRRGGBB row by row, and an RGB PNG file,
// through a buffer of one row. Both directions open the file, create libpng's two structs and do
// the transfer in the branch where setjmp returns 0. A libpng error jumps back to that setjmp,
// which clears ok, so success and failure share the same cleanup at the end.
bool writePng(const std::string& path, const Surface& surface) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(surface.width) * 3);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)))
        ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, surface.width, surface.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < surface.height; ++y) {
            const uint32_t* src = &surface.pixels[size_t(y) * surface.width];
            for (int x = 0; x < surface.width; ++x) {
                // The casts keep the low byte: 0x123456 is stored as 0x12, 0x34, 0x56.
                row[3 * x] = png_byte(src[x] >> 16);
                row[3 * x + 1] = png_byte(src[x] >> 8);
                row[3 * x + 2] = png_byte(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first so that it runs even when ok is false; its result also reports buffered
    // data that could not be written.
    return std::fclose(file) == 0 && ok;
}

bool readPng(const std::string& path, Surface& surface) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    std::vector<png_byte> row;
    if (ok && setjmp(png_jmpbuf(png)))
        ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_read_info(png, info);
        // These conversions bring the rows to three 8-bit channels. They must precede
        // png_read_update_info, which makes png_get_rowbytes count the converted row.
        png_set_strip_16(png);
        png_set_palette_to_rgb(png);
        png_set_gray_to_rgb(png);
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        const int width = int(png_get_image_width(png, info));
        const int height = int(png_get_image_height(png, info));
        // Until the header has been read the surface is untouched; an error in a later row returns
        // false with the earlier rows already stored.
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
    std::fclose(file);
    return ok;
}

} // namespace platform
