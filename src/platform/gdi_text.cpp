// Text output. (Placeholder until the font layer lands.)
#include "platform/gdi.h"

FontHandle createFont(const std::string&, int) {
    return 1;
}
void deleteFont(FontHandle) {}
void textExtent(FontHandle, const std::string&, int& width, int& height) {
    width = height = 0;
}
void textOut(DeviceContext&, int, int, const std::string&) {}
