// The statement pass: one statement after another from the scene text into the tables.
#include "scene/statements.h"

#include "geometry/copy.h"
#include "geometry/rotate.h"
#include "geometry/transform.h"
#include "records/display.h"
#include "records/model.h"
#include "scene/blocks.h"
#include "scene/findings.h"
#include "scene/loadfault.h"
#include "scene/numbers.h"
#include "scene/reader.h"
#include "scene/statement_checks.h"
#include "scene/textstore.h"

#include <cmath>

namespace {

// OPTIONS as a statement: the block is skipped up to its "ENDOPTION" text; without one the
// rest of the text is skipped.
void skipOptions() {
    const Cursor found =
        findText(textStore.chunkCount, reader.cursor.chunk, reader.cursor.pos, "ENDOPTION");
    if (found.chunk == 0 && findingSink) [[unlikely]]
        reportHere(FindingKind::options, "no ENDOPTIONS after this OPTIONS line: the rest of the "
                                         "file is option lines, no statement after it is read");
    reader.cursor = found.chunk != 0 ? found : Cursor{textStore.chunkCount + 1, 1};
}

// An object left open: the counting pass leaves out what it holds, so the tables are sized
// without it and its point references past what was counted become point 1.
void checkObjectClosed(const std::string& what, bool atEnd) {
    if (reader.objectPointCount == 0 && reader.objectElementCount == 0) return;
    (atEnd ? reportFile : reportHere)(FindingKind::block,
                                      what + ": the counting pass leaves out its " +
                                          std::to_string(reader.objectPointCount) + " points and " +
                                          std::to_string(reader.objectElementCount) +
                                          " elements, so references to its points become point 1");
}

// BEGINOBJECT names the object from the 13th byte on, whatever the 12th is.
void checkObjectName(std::string_view line) {
    if (line.size() <= 12)
        reportHere(FindingKind::name, "BEGINOBJECT without a name: the object's elements are "
                                      "named '/' and their own names");
    else if (line[11] != ',')
        reportHere(FindingKind::name, "the object name starts at the 13th byte, after any one "
                                      "separator: it is '" +
                                          std::string(line.substr(12)) + "'");
}

void dispatch(std::string_view line) {
    if (beginsWith(line, "BEGINOBJECT")) {
        if (findingSink) [[unlikely]] {
            checkObjectName(line);
            checkObjectClosed("a BEGINOBJECT line comes before ENDOBJECT has closed the object "
                              "before it",
                              false);
        }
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
    } else if (findingSink) [[unlikely]] {
        reportSkippedHere(line);
    }
}

// The scene's figures after this object: past 32767 they wrap.
void checkObjectEnd() {
    const long long points = (long long)reader.objectPointBase + reader.objectPointCount;
    const long long elements = (long long)reader.objectElementBase + reader.objectElementCount;
    if (points > 32767 || points < -32768)
        reportHere(FindingKind::wrap, "the scene's points add up to " + std::to_string(points) +
                                          ": the count wraps to " +
                                          std::to_string(wrapCount(points)) +
                                          " (counts are 16-bit)");
    if (elements > 32767 || elements < -32768)
        reportHere(FindingKind::wrap, "the scene's elements add up to " + std::to_string(elements) +
                                          ": the count wraps to " +
                                          std::to_string(wrapCount(elements)) +
                                          " (counts are 16-bit)");
}

// Every stored coordinate and radius is a finite number, whatever slipped past the checks
// of the single statements.
void checkPointsFinite() {
    // Runs once after the last statement and covers the whole stored table, entry 0 included.
    for (int p = 0; p < storedPoints(); ++p)
        if (!std::isfinite(scene.pointX[p]) || !std::isfinite(scene.pointY[p]) ||
            !std::isfinite(scene.pointZ[p]) || !std::isfinite(scene.pointRadius[p]))
            throw LoadFault("arithmetic overflow");
}

// Steps 2 to 6 of the pass: every statement line up to the end of the text.
void readAllStatements() {
    const WatchedCursor watched(&reader.cursor, false);
    std::string buffer;
    for (;;) {
        const std::string_view line =
            readStatementView(textStore.chunkCount, reader.cursor, buffer);
        if (line.substr(0, 9) == "ENDOBJECT") {
            if (findingSink) [[unlikely]]
                checkObjectEnd();
            reader.objectPointBase = wrapCount(reader.objectPointBase + reader.objectPointCount);
            reader.objectElementBase =
                wrapCount(reader.objectElementBase + reader.objectElementCount);
            reader.objectPointCount = reader.objectElementCount = 0;
        }
        if (reader.cursor.chunk == 0 || reader.cursor.chunk > textStore.chunkCount) {
            if (findingSink) [[unlikely]]
                checkObjectClosed("the file ends before ENDOBJECT closes the last object (" +
                                      reader.objectName + ")",
                                  true);
            break;
        }
        dispatch(line);
        if (findingSink) [[unlikely]]
            noteElementsUpTo(reader.objectElementBase + reader.objectElementCount);
    }
}

} // namespace

void parseStatements() {
    reader.objectPointCount = reader.objectElementCount = 0;
    reader.objectPointBase = reader.objectElementBase = 0;
    scene.planeCount = 0;
    display.solidMode = false;
    reader.cursor = Cursor{};
    readAllStatements();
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
        // Plain char may be signed; without the cast 0xE0 would be negative and miss its range.
        const unsigned char u = (unsigned char)c;
        // 0xF7 is the division sign, not a letter; subtracting 0x20 would make it the
        // multiplication sign.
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
    if (findingSink) [[unlikely]]
        checkGeometryStatement(keyword, text);
    QuietNumbers quiet;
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
