// The drawing-script runner and PPM images.
#include "raster/gdi_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>

namespace {

const int maxScriptSide = 16384; // larger surfaces are refused before allocating

// Thrown by the parsing helpers below and caught in runDrawingScript, which puts the line number
// in front, so the messages here carry none.
struct ScriptError {
    std::string what;
};

// The blank-separated tokens of a line; ends[i] is the offset just past token i.
struct Line {
    std::vector<std::string> tokens;
    std::vector<size_t> ends;
    std::string text;
};

// Runs of blanks and tabs count as one separator. For "text 5 7 12  Hi" the tokens are text, 5, 7,
// 12 and Hi, with ends 4, 6, 8, 11 and 15. The untouched line is kept as well, because runText
// needs the spacing that the tokens lose.
Line splitLine(const std::string& text) {
    Line line{{}, {}, text};
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        // Trailing blanks end here; without the break an empty token would be added and upset the
        // field counts.
        if (i == text.size()) break;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        line.tokens.push_back(text.substr(start, i - start));
        line.ends.push_back(i);
    }
    return line;
}

// Parses in long long and checks the range before callers narrow the result, so their casts lose
// nothing. The whole token must be consumed: "12x" fails because parsing stops at the x. A value
// too big even for long long is reported as not a number.
long long number(const Line& line, size_t index, long long lo, long long hi) {
    if (index >= line.tokens.size()) throw ScriptError{"missing number"};
    const std::string& t = line.tokens[index];
    long long value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size())
        throw ScriptError{"'" + t + "' is not a number"};
    if (value < lo || value > hi) throw ScriptError{"'" + t + "' is out of range"};
    return value;
}

Rgb colourAt(const Line& line, size_t index) {
    return Rgb{uint8_t(number(line, index, 0, 255)), uint8_t(number(line, index + 1, 0, 255)),
               uint8_t(number(line, index + 2, 0, 255))};
}

// Takes bare hexadecimal digits: "ff" gives 255, "100" gives 256 and is refused, and "0x1f" fails
// because parsing stops at the x.
uint8_t hexByte(const Line& line, size_t index) {
    if (index >= line.tokens.size()) throw ScriptError{"missing pattern row"};
    const std::string& t = line.tokens[index];
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
    if (ec != std::errc() || end != t.data() + t.size() || value > 255)
        throw ScriptError{"'" + t + "' is not a hexadecimal byte"};
    return uint8_t(value);
}

// The count includes the command word itself, so "moveto 3 4" has 3 fields.
void expectCount(const Line& line, size_t count) {
    if (line.tokens.size() != count) throw ScriptError{"wrong number of fields"};
}

// The text command: a font per call, as the saver's labels make them.
void runText(DeviceContext& dc, const Line& line) {
    const int x = int(number(line, 1, INT32_MIN, INT32_MAX));
    const int y = int(number(line, 2, INT32_MIN, INT32_MAX));
    const int height = int(number(line, 3, 1, 32767));
    // Token 3 exists by now, since reading the height would have thrown otherwise.
    const size_t after = line.ends[3];
    // Exactly one separator is dropped and the rest is kept as written, so two blanks before the
    // label leave one in front of it. A line that ends at the height draws an empty string.
    const std::string text = after < line.text.size() ? line.text.substr(after + 1) : "";
    const FontHandle font = createFont("Arial", height);
    selectFont(dc, font);
    textOut(dc, x, y, text);
    // The system font goes back in first, so the font is no longer the selected one when it is
    // deleted.
    selectSystemFont(dc);
    deleteFont(font);
}

void runPolygon(DeviceContext& dc, const Line& line) {
    // The command word plus whole x, y pairs makes an odd total: three points give 7 tokens. A
    // bare "polygon" also passes and reaches the call with a count of 0.
    if (line.tokens.size() % 2 == 0) throw ScriptError{"odd number of coordinates"};
    std::vector<int16_t> xs, ys;
    for (size_t i = 1; i + 1 < line.tokens.size(); i += 2) {
        xs.push_back(int16_t(number(line, i, -32768, 32767)));
        ys.push_back(int16_t(number(line, i + 1, -32768, 32767)));
    }
    polygon(dc, xs.data(), ys.data(), int(xs.size()));
}

void runPenOrBrush(DeviceContext& dc, const Line& line) {
    const std::string& cmd = line.tokens[0];
    // A missing kind becomes an empty string, matches no branch and ends in the error at the
    // bottom.
    const std::string kind = line.tokens.size() > 1 ? line.tokens[1] : "";
    if (cmd == "pen" && kind == "solid") {
        expectCount(line, 6);
        selectPen(dc, PenStyle::solid, int(number(line, 2, 0, 1)), colourAt(line, 3));
    } else if (cmd == "pen" && kind == "null") {
        expectCount(line, 2);
        selectPen(dc, PenStyle::null, 0, Rgb{});
    } else if (cmd == "brush" && kind == "solid") {
        expectCount(line, 5);
        selectSolidBrush(dc, colourAt(line, 2));
    } else if (cmd == "brush" && kind == "pattern") {
        // Two words and eight pattern rows, which sit in tokens 2 to 9.
        expectCount(line, 10);
        uint8_t rows[8];
        for (int i = 0; i < 8; ++i)
            rows[i] = hexByte(line, 2 + i);
        selectPatternBrush(dc, rows);
    } else if (cmd == "brush" && kind == "null") {
        expectCount(line, 2);
        selectNullBrush(dc);
    } else {
        throw ScriptError{"unknown " + cmd + " kind '" + kind + "'"};
    }
}

void runCommand(DeviceContext& dc, Surface& surface, const Line& line) {
    const std::string& cmd = line.tokens[0];
    const auto coord = [&](size_t i) { return int(number(line, i, INT32_MIN, INT32_MAX)); };
    if (cmd == "size") {
        // The target pointer doubles as the record that size has run: it is null until then, which
        // also blocks drawing commands below.
        if (dc.target) throw ScriptError{"a second size"};
        expectCount(line, 3);
        createSurface(surface, int(number(line, 1, 1, maxScriptSide)),
                      int(number(line, 2, 1, maxScriptSide)));
        dc.target = &surface;
        return;
    }
    if (!dc.target) throw ScriptError{"drawing before size"};
    // The comma operator makes the count check finish before any argument is parsed or anything is
    // drawn.
    if (cmd == "clear")
        expectCount(line, 4), clearSurface(dc, colourAt(line, 1));
    else if (cmd == "textcolor")
        expectCount(line, 4), setTextColor(dc, colourAt(line, 1));
    else if (cmd == "bkcolor")
        expectCount(line, 4), setBkColor(dc, colourAt(line, 1));
    else if (cmd == "pen" || cmd == "brush")
        runPenOrBrush(dc, line);
    else if (cmd == "polygon")
        runPolygon(dc, line);
    else if (cmd == "moveto")
        expectCount(line, 3), moveTo(dc, coord(1), coord(2));
    else if (cmd == "lineto")
        expectCount(line, 3), lineTo(dc, coord(1), coord(2));
    else if (cmd == "ellipse")
        expectCount(line, 5), ellipse(dc, coord(1), coord(2), coord(3), coord(4));
    else if (cmd == "text")
        runText(dc, line);
    else if (cmd == "rop" && line.tokens.size() == 2) {
        // The field count is part of the branch condition, so "rop" with no operand is reported as
        // an unknown command; bkmode works the same way.
        const std::string& op = line.tokens[1];
        if (op != "copy" && op != "merge" && op != "mask") throw ScriptError{"unknown rop"};
        // Only three names get past the check above, so the last arm can only mean mask.
        setRop2(dc, op == "copy"    ? RasterOp::copy
                    : op == "merge" ? RasterOp::merge
                                    : RasterOp::mask);
    } else if (cmd == "bkmode" && line.tokens.size() == 2) {
        const std::string& mode = line.tokens[1];
        if (mode != "opaque" && mode != "transparent") throw ScriptError{"unknown bkmode"};
        setBkMode(dc, mode == "opaque" ? BkMode::opaque : BkMode::transparent);
    } else {
        throw ScriptError{"unknown command '" + cmd + "'"};
    }
}

} // namespace

// Runs the script line by line on one device context, so pens, brushes, colours and position carry
// over between commands. The first error stops the run, and whatever earlier lines drew stays in
// the surface.
ScriptResult runDrawingScript(const std::string& script, Surface& surface) {
    ScriptResult result;
    DeviceContext dc;
    size_t pos = 0;
    // Blank and comment lines advance the number too, so errors match the line in the script's
    // text.
    for (int number = 1; pos < script.size(); ++number) {
        size_t end = script.find('\n', pos);
        if (end == std::string::npos) end = script.size();
        std::string text = script.substr(pos, end - pos);
        // Steps past the newline. When the last line has none, this lands beyond the end and the
        // loop stops.
        pos = end + 1;
        // Accepts CRLF line ends; a carriage return left in place would stick to the last token
        // and make a number there fail.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const Line line = splitLine(text);
        if (line.tokens.empty() || line.tokens[0][0] == '#') continue;
        try {
            runCommand(dc, surface, line);
        } catch (const ScriptError& e) {
            result.error = "line " + std::to_string(number) + ": " + e.what;
            return result;
        }
    }
    // Reached only when every line was blank or a comment, as any other command before size has
    // already failed.
    if (!dc.target) {
        result.error = "no size command";
        return result;
    }
    result.ok = true;
    return result;
}
