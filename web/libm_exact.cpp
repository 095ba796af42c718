// The browser build's sin and cos: the correctly rounded ones of sine.cpp in place of the
// C library's, whose last bits differ from the desktop's library ten times as often. The
// linker takes these before the library's own.
#include "sine.h"

extern "C" {

double sin(double x) {
    return exactmath::sine(x);
}

double cos(double x) {
    return exactmath::cosine(x);
}

void sincos(double x, double* s, double* c) {
    *s = exactmath::sine(x);
    *c = exactmath::cosine(x);
}

} // extern "C"
