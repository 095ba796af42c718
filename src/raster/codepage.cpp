// Code page 1252 bytes as Unicode code points and UTF-8.
#include "raster/codepage.h"

namespace raster {

// Maps single bytes to code points by table and writes code points as one to three UTF-8 bytes; a
// caller can feed one into the other.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else {
        // 0x20AC becomes E2 82 AC: its top 4 bits, then 6 and 6.
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

uint32_t codePoint1252(unsigned char byte) {
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Byte 0x80 gives high[0], 0x20AC; 0xE9 comes back unchanged.
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

} // namespace raster
