// The scene field rules. (Placeholder until the text store lands: delete this file when
// src/scene/textstore.cpp arrives. The definitions are weak so that the real ones win.)
#include "scene/loadfault.h"
#include "scene/textstore.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Splits comma-separated text into fields and turns a field into a number. firstField and
// restField peel fields off one by one, readNumber parses the start of one, and toInteger cuts the
// result to 16 bits. Being weak, each definition gives way to a strong one at link time.
[[gnu::weak]] std::string_view firstField(std::string_view text) {
    return text.substr(0, text.find(','));
}

[[gnu::weak]] std::string_view restField(std::string_view text) {
    const size_t comma = text.find(',');
    return comma == std::string_view::npos ? text : text.substr(comma + 1);
}

[[gnu::weak]] double readNumber(std::string_view text) {
    size_t k = 0;
    while (k < text.size() && text[k] == ' ')
        ++k;
    std::string number;
    if (k < text.size() && (text[k] == '-' || text[k] == '+')) number += text[k++];
    bool digits = false;
    while (k < text.size() && (std::isdigit((unsigned char)text[k]) || text[k] == '.')) {
        digits = digits || text[k] != '.';
        number += text[k++];
    }
    // Without a digit, as in "", "-" or ".", the result is 0 and not a fault.
    if (!digits) return 0;
    // The letter counts only before a digit or sign, so "1E" reads as 1. D becomes e for strtod:
    // "2D3" gives 2000.
    if (k + 1 < text.size() && std::strchr("EeDd", text[k]) &&
        (std::isdigit((unsigned char)text[k + 1]) || text[k + 1] == '-' || text[k + 1] == '+')) {
        number += 'e';
        ++k;
        if (text[k] == '-' || text[k] == '+') number += text[k++];
        while (k < text.size() && std::isdigit((unsigned char)text[k]))
            number += text[k++];
    }
    const double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value)) throw LoadFault("number overflow");
    return value;
}

[[gnu::weak]] short toInteger(double value) {
    const double t = std::trunc(value);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) throw LoadFault("integer overflow");
    // Keeps the low 16 bits: 40000 gives -25536.
    return short(int32_t(t));
}
