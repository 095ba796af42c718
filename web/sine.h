// Sine and cosine rounded correctly, by double-double arithmetic alone, so that every
// platform gets the same bits: the C library's sin and cos differ between platforms in the
// last bit, and the browser build would then sweep and project a scene a little
// differently from the desktop.
#pragma once

namespace exactmath {

// sin(X) and cos(X) rounded to the nearest double. Exact to well below half a unit in the
// last place for |X| up to 2^20; beyond that, and for infinities and NaN, the C library's
// result.
double sine(double x);
double cosine(double x);

} // namespace exactmath
