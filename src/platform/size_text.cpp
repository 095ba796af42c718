// Sizes written as text.
#include "platform/size_text.h"

#include <cstdlib>

// Parses both numbers with strtol and stores them only after every check has passed.
bool parseSize(const char* text, int maxSide, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    // For "640x480" end stops at the x; end == text means no number was found.
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    if (w < 1 || w > maxSide || h < 1 || h > maxSide) return false;
    width = int(w), height = int(h);
    return true;
}
