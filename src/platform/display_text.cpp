// Program texts as UTF-8 for the screen and the terminal.
#include "platform/platform.h"
#include "raster/codepage.h"

#include <cstdint>

namespace platform {

namespace {

// A lead byte: the length of the sequence it starts (0 when it starts none) and the range its
// second byte must fall in, which rules out overlong forms, surrogates and code points beyond
// U+10FFFF.
struct Lead {
    size_t length;
    unsigned char low, high;
};

Lead leadOf(unsigned char byte) {
    if (byte < 0x80) return {1, 0, 0};
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// The length of the well-formed UTF-8 sequence at TEXT[AT], or 0 when none starts there
// (stray continuation byte, bad lead byte, bad or missing continuation bytes).
size_t sequenceLength(const std::string& text, size_t at) {
    const Lead lead = leadOf(static_cast<unsigned char>(text[at]));
    if (lead.length == 0 || at + lead.length > text.size()) return 0;
    for (size_t i = 1; i < lead.length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[at + i]);
        const unsigned char low = i == 1 ? lead.low : 0x80, high = i == 1 ? lead.high : 0xBF;
        if (byte < low || byte > high) return 0;
    }
    return lead.length;
}

bool validUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = sequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

} // namespace

std::string displayText(const std::string& text) {
    return validUtf8(text) ? text : textFromCodePage1252(text);
}

std::string textFromCodePage1252(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text)
        raster::appendUtf8(out, raster::codePoint1252(static_cast<unsigned char>(c)));
    return out;
}

} // namespace platform
