// The statement pass: one statement after another from the scene text into the tables.
#include "scene/statements.h"

#include "geometry/copy.h"
#include "geometry/rotate.h"
#include "geometry/transform.h"
#include "records/display.h"
#include "records/model.h"
#include "scene/blocks.h"
#include "scene/loadfault.h"
#include "scene/numbers.h"
#include "scene/reader.h"
#include "scene/textstore.h"

#include <cmath>

namespace {

// OPTIONS as a statement: the block is skipped up to its "ENDOPTION" text; without one the
// rest of the text is skipped.
void skipOptions() {
    const Cursor found =
        findText(textStore.chunkCount, reader.cursor.chunk, reader.cursor.pos, "ENDOPTION");
    reader.cursor = found.chunk != 0 ? found : Cursor{textStore.chunkCount + 1, 1};
}

void dispatch(std::string_view line) {
    if (beginsWith(line, "BEGINOBJECT")) {
        reader.objectName = std::string(line.size() > 12 ? line.substr(12) : "");
    } else if (beginsWith(line, "OPTIONS")) {
        skipOptions();
    } else if (beginsWith(line, "BEGINPLOT")) {
        readPointBlock(line);
    } else if (beginsWith(line, "BEGINLINE")) {
        readElementBlock(line, false);
    } else if (beginsWith(line, "BEGINPLANE")) {
        readElementBlock(line, true);
    } else if (beginsWith(line, "BEGINCOPY")) {
        copyObject(readInteger(restField(line)));
    } else if (beginsWith(line, "=")) {
        runGeometryStatement(line);
    }
}

// Every stored coordinate and radius is a finite number, whatever slipped past the checks
// of the single statements.
void checkPointsFinite() {
    for (int p = 0; p < storedPoints(); ++p)
        if (!std::isfinite(scene.pointX[p]) || !std::isfinite(scene.pointY[p]) ||
            !std::isfinite(scene.pointZ[p]) || !std::isfinite(scene.pointRadius[p]))
            throw LoadFault("arithmetic overflow");
}

} // namespace

void parseStatements() {
    reader.objectPointCount = reader.objectElementCount = 0;
    reader.objectPointBase = reader.objectElementBase = 0;
    scene.planeCount = 0;
    display.solidMode = false;
    reader.cursor = Cursor{};
    std::string buffer;
    for (;;) {
        const std::string_view line =
            readStatementView(textStore.chunkCount, reader.cursor, buffer);
        if (line.substr(0, 9) == "ENDOBJECT") {
            reader.objectPointBase = wrapCount(reader.objectPointBase + reader.objectPointCount);
            reader.objectElementBase =
                wrapCount(reader.objectElementBase + reader.objectElementCount);
            reader.objectPointCount = reader.objectElementCount = 0;
        }
        if (reader.cursor.chunk == 0 || reader.cursor.chunk > textStore.chunkCount) break;
        dispatch(line);
    }
    checkPointsFinite();
    // Negative block counts (or wrapped figures) can leave negative totals; a scene has no
    // fewer than 0 points.
    scene.pointCount =
        std::max<int16_t>(0, wrapCount(reader.objectPointBase + reader.objectPointCount));
    scene.elementCount =
        std::max<int16_t>(0, wrapCount(reader.objectElementBase + reader.objectElementCount));
    // Wrapped figures can also count more than was read (-30000 - 30000 gives 5536): the
    // tables hold every entry the totals count, fresh where nothing was read.
    ensurePoint(scene.pointCount);
    ensureElement(scene.elementCount);
}

std::string upperKeyword(std::string_view keyword) {
    std::string upper(keyword);
    for (char& c : upper) {
        const unsigned char u = (unsigned char)c;
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = char(u - 0x20);
        else if (u == 0x9A || u == 0x9C || u == 0x9E)
            c = char(u - 0x10); // s, oe, z caron
        else if (u == 0xFF)
            c = char(0x9F); // y diaeresis
    }
    return upper;
}

void runGeometryStatement(std::string_view line) {
    const std::string_view text = line.substr(1);
    const std::string keyword = upperKeyword(firstField(text));
    double* numbers = reader.statementNumbers;
    std::string_view rest = restField(text);
    numbers[0] = readNumber(firstField(rest));
    rest = restField(rest);
    numbers[1] = readNumber(firstField(rest));
    rest = restField(rest);
    if (rest.find(',') != std::string_view::npos) {
        for (int k = 2; k < 5; ++k) {
            numbers[k] = readNumber(firstField(rest));
            rest = restField(rest);
        }
        numbers[5] = readNumber(rest);
    } else {
        numbers[2] = readNumber(rest); // d, e, f keep the values of an earlier statement
    }
    const double a = numbers[0], b = numbers[1], c = numbers[2];
    const double d = numbers[3], e = numbers[4], f = numbers[5];
    const std::string_view k = keyword;
    struct Sweep {
        std::string_view lines;
        Axis axis;
    };
    for (const Sweep sweep : {Sweep{"ALPHA ROTATE", Axis::x}, Sweep{"BETA ROTATE", Axis::y},
                              Sweep{"GAMMA ROTATE", Axis::z}}) {
        if (!beginsWith(k, sweep.lines)) continue;
        if (k.substr(sweep.lines.size(), 2) == "/P")
            sweepPlanes(sweep.axis, a, b, c, d, e, f);
        else
            sweepLines(sweep.axis, a, b, c);
        return;
    }
    if (k == "TURN")
        turnObject(a, b, c);
    else if (beginsWith(k, "DRAG"))
        dragObject(a, b, c, d, e, f, k == "DRAG/P");
    else if (k == "MOVE")
        moveObject(a, b, c);
    else if (k == "SCALE")
        scaleObject(a, b, c);
    else if (k == "CENTER")
        centreObject();
}
