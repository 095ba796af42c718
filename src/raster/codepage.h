// Code page 1252, the character set of the scene files' text (character set 0), as Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace raster {

// The Unicode code point of a code page 1252 byte; the five bytes that code page leaves
// undefined keep their Latin-1 code point.
uint32_t codePoint1252(unsigned char byte);

// Appends the UTF-8 form of a code point below U+10000.
void appendUtf8(std::string& out, uint32_t code);

} // namespace raster
