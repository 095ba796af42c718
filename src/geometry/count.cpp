// The counting pass: sizes the scene tables from the text before the statement pass.
#include "geometry/count.h"

#include "records/model.h"
#include "scene/findings.h"
#include "scene/numbers.h"
#include "scene/reader.h"
#include "scene/textstore.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// Figures of the current object besides the two counts.
struct Figures {
    double t = 0; // running element figure for the plane-form rotation estimate
    double l = 0; // largest point count on one element line, for the plane-form drag
};

// The text after the COMMAS-th comma; a text that runs out of commas is returned whole.
std::string_view afterCommas(std::string_view text, int commas) {
    for (int i = 0; i < commas; ++i)
        text = restField(text);
    return text;
}

// Moves the cursor to the next occurrence of END; without one the rest of the text is the
// block.
void skipTo(Cursor& cursor, std::string_view end) {
    const Cursor found = findText(textStore.chunkCount, cursor.chunk, cursor.pos, end);
    cursor = found.chunk != 0 ? found : Cursor{textStore.chunkCount + 1, 1};
}

// An element block: adds its count to the element figure and takes each element line's
// point count (after COUNTCOMMAS commas) into the figures.
void countElementBlock(std::string_view line, int headerSkip, int countCommas, std::string_view end,
                       Cursor& cursor, Figures& figures) {
    const double h = readNumber(line.size() > size_t(headerSkip) ? line.substr(headerSkip) : "");
    reader.objectElementCount = wrapCount(reader.objectElementCount + toInteger(h));
    Cursor copy = cursor;
    std::string buffer;
    for (double i = 1; i <= h && copy.chunk <= textStore.chunkCount; ++i) {
        spendLoadWork();
        const std::string_view element = readStatementView(textStore.chunkCount, copy, buffer);
        const double c = readNumber(afterCommas(element, countCommas));
        figures.l = std::max(figures.l, c);
        scene.maxElementPoints = toInteger(std::max<double>(scene.maxElementPoints, c));
        figures.t = checkFinite(figures.t + c);
    }
    skipTo(cursor, end);
}

// The numbers after the first three commas and R = (E - A) / S of a rotation statement.
struct Rotation {
    double a, e, s, r;
};

Rotation rotationOf(std::string_view line) {
    Rotation rot;
    rot.a = readNumber(afterCommas(line, 1));
    rot.e = readNumber(afterCommas(line, 2));
    rot.s = readNumber(afterCommas(line, 3));
    rot.r = divide(checkFinite(rot.e - rot.a), rot.s);
    return rot;
}

void countLine(std::string_view line, Cursor& cursor, Figures& figures) {
    const double n = reader.objectPointCount, m = reader.objectElementCount;
    if (beginsWith(line, "BEGINOBJECT")) {
        reader.objectPointCount = reader.objectElementCount = 0;
        figures = Figures{};
    } else if (beginsWith(line, "BEGINPLOT")) {
        const double h = readNumber(line.size() > 10 ? line.substr(10) : "");
        reader.objectPointCount = wrapCount(reader.objectPointCount + toInteger(h));
        skipTo(cursor, "ENDPLOT");
    } else if (beginsWith(line, "BEGINLINE")) {
        countElementBlock(line, 10, 1, "ENDLINE", cursor, figures);
    } else if (beginsWith(line, "BEGINPLANE")) {
        countElementBlock(line, 11, 4, "ENDPLANE", cursor, figures);
    } else if (beginsWith(line, "BEGINCOPY")) {
        // A copy count below 0 adds no copies.
        const double k = std::max(0.0, readNumber(afterCommas(line, 1)));
        reader.objectElementCount = toInteger(checkFinite(m * k + m));
        reader.objectPointCount = toInteger(checkFinite(n * k + n));
        figures.t += reader.objectElementCount;
    } else if (beginsWith(line, "=") && line.find("ROTATE,") != std::string_view::npos) {
        const Rotation rot = rotationOf(line);
        reader.objectElementCount = toInteger(checkFinite(m * (rot.r + 1) + n));
        reader.objectPointCount = toInteger(checkFinite(n * (rot.r + 1)));
        figures.t += reader.objectElementCount;
    } else if (beginsWith(line, "=") && line.find("ROTATE/P,") != std::string_view::npos) {
        const Rotation rot = rotationOf(line);
        const double x = checkFinite(rot.r * std::max(figures.t, n));
        reader.objectElementCount = toInteger(rot.e - rot.a == 360 ? checkFinite(x - 2 * m) : x);
        reader.objectPointCount = toInteger(checkFinite(n * (rot.r + 1)));
    } else if (beginsWith(line, "=DRAG,")) {
        reader.objectElementCount = wrapCount((long long)(2 * m + n));
        reader.objectPointCount = wrapCount((long long)(2 * n));
        figures.t += reader.objectElementCount;
    } else if (beginsWith(line, "=DRAG/P,")) {
        reader.objectElementCount = toInteger(checkFinite(2 * m + std::trunc(figures.l)));
        reader.objectPointCount = wrapCount((long long)(2 * n));
        figures.t += reader.objectElementCount;
    }
}

} // namespace

void countScene() {
    scene.pointCount = scene.elementCount = scene.maxElementPoints = 0;
    reader.objectPointCount = reader.objectElementCount = 0;
    Cursor cursor;
    const WatchedCursor watched(&cursor, true);
    Figures figures;
    std::string buffer;
    for (;;) {
        const std::string_view line = readStatementView(textStore.chunkCount, cursor, buffer);
        if (line.substr(0, 9) == "ENDOBJECT") {
            scene.pointCount = wrapCount(scene.pointCount + reader.objectPointCount);
            scene.elementCount = wrapCount(scene.elementCount + reader.objectElementCount);
        }
        if (cursor.chunk == 0 || cursor.chunk > textStore.chunkCount) break;
        countLine(line, cursor, figures);
    }
}
