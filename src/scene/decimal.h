// Correctly rounded conversion of a decimal number to a double, the same on every platform.
#pragma once

#include <string_view>

// The double nearest to DIGITS x 10^EXPONENT (halfway cases to even), where DIGITS holds only
// the characters '0'..'9' (any count, leading zeros allowed). Sets TOOLARGE and returns 0
// when the value rounds beyond the largest double; a value too small for the smallest one
// gives 0. The sign is the caller's.
double decimalToDouble(std::string_view digits, long long exponent, bool& tooLarge);
