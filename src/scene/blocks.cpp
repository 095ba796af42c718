// Point, line and plane blocks of the statement pass.
#include "scene/blocks.h"

#include "records/camera.h"
#include "records/model.h"
#include "scene/block_checks.h"
#include "scene/findings.h"
#include "scene/loadfault.h"
#include "scene/numbers.h"
#include "scene/reader.h"
#include "scene/statements.h"
#include "scene/textstore.h"

#include <cmath>

namespace {

// Right ascension hours.mmss to degrees.mmss packed the same way, taken as degrees.
double rightAscension(double v) {
    const double h = std::floor(v);
    const double m = std::floor(checkFinite((v - h) * 100));
    const double v100 = checkFinite(v * 100);
    const double s = (v100 - std::floor(v100)) * 100;
    const double t = checkFinite((h * 60 + m) * 60 + s);
    double a = checkFinite(t * 15);
    const double d = std::floor(a / 3600);
    a = a - d * 3600;
    const double mm = std::floor(a / 60);
    a = a - mm * 60;
    return checkFinite(d + mm / 100 + a / 10000);
}

// The radius after the distance or z field when a comma follows it; DISTANCE receives the
// number of that field (or of the whole rest when no comma follows).
double distanceAndRadius(std::string_view fromDistance, double& distance) {
    if (fromDistance.find(',') == std::string_view::npos) {
        distance = readNumber(fromDistance);
        return 0;
    }
    distance = readNumber(firstField(fromDistance));
    return readNumber(restField(fromDistance));
}

// A SPHERE or ASTRO point line: name, longitude, latitude, distance [, radius].
void readSpherePoint(int k, std::string_view line, bool astro) {
    std::string_view rest = restField(line);
    double lon = readNumber(firstField(rest));
    rest = restField(rest);
    const double lat = checkFinite(radians(readNumber(firstField(rest))));
    double r = 0;
    scene.pointRadius[k] = distanceAndRadius(restField(rest), r);
    if (astro) {
        lon = rightAscension(lon);
        if (r < 0) throw LoadFault("square root of a negative number");
        r = std::sqrt(r) / 10;
    }
    lon = checkFinite(radians(lon));
    setPointPosition(k, std::cos(lat) * r * std::cos(lon), std::cos(lat) * r * std::sin(lon),
                     std::sin(lat) * r);
}

// Any other point line: name, x, y, z [, radius].
void readStandardPoint(int k, std::string_view line) {
    std::string_view rest = restField(line);
    const double x = readNumber(firstField(rest));
    rest = restField(rest);
    const double y = readNumber(firstField(rest));
    double z = 0;
    scene.pointRadius[k] = distanceAndRadius(restField(rest), z);
    setPointPosition(k, x, y, z);
}

// Point references of an element line from REFS on: slot j takes the next field, the last
// slot the whole remaining text; a reference above pointCount becomes 1.
void readReferences(int e, int count, std::string_view refs) {
    reserveSlots(e, count);
    for (int j = 1; j <= count; ++j) {
        std::string_view field = refs;
        if (j < count) {
            const size_t comma = refs.find(',');
            if (comma != std::string_view::npos) {
                field = refs.substr(0, comma);
                refs = refs.substr(comma + 1);
            }
        }
        short point = toInteger(readNumber(field) + reader.objectPointBase);
        if (point > scene.pointCount || point < 1) [[unlikely]] {
            if (findingSink) reportReference(field, point);
            if (point > scene.pointCount) point = 1;
        }
        writeSlot(e, j, point);
    }
}

void readLineElement(int e, std::string_view line) {
    scene.elementNames[e] = reader.objectName + "/" + std::string(firstField(line));
    std::string_view rest = restField(line);
    int16_t count = readInteger(firstField(rest));
    if (count >= scene.maxElementPoints) [[unlikely]] {
        if (findingSink) reportLongElement(count, false);
        count = 2;
    }
    scene.elementPointCount[e] = count;
    scene.elementIsPlane[e] = 0;
    readReferences(e, count, restField(rest));
}

void readPlaneElement(int e, std::string_view line) {
    scene.elementNames[e] = reader.objectName + "/" + std::string(firstField(line));
    std::string_view rest = restField(line);
    uint8_t rgb[3];
    for (uint8_t& component : rgb) {
        component = colourByte(readNumber(firstField(rest)));
        rest = restField(rest);
    }
    scene.elementColor[e] = Rgb{rgb[0], rgb[1], rgb[2]};
    int16_t count = readInteger(firstField(rest));
    scene.elementIsPlane[e] = 1;
    scene.planeCount = wrapCount(scene.planeCount + 1);
    if (count > scene.maxElementPoints) [[unlikely]] {
        if (findingSink) reportLongElement(count, true);
        count = 2;
    }
    scene.elementPointCount[e] = count;
    reserveSlots(e, count + 1); // with the closing slot
    readReferences(e, count, restField(rest));
    // A plane is closed: its last slot repeats its first point. The count wraps like any
    // 16-bit figure; a closing slot below 1 (a count below 0) is not written.
    const int16_t first = slotAt(e, 1);
    if (first != slotAt(e, count)) {
        const int16_t closed = wrapCount(count + 1);
        writeSlot(e, closed, first);
        scene.elementPointCount[e] = closed;
    }
}

} // namespace

void readPointBlock(std::string_view header) {
    const std::string_view afterComma = restField(header);
    const int headerLine = currentFindingLine();
    if (findingSink) [[unlikely]]
        checkBlockHeader(header, BlockKind::points);
    const int16_t n = readBlockCount(firstField(afterComma));
    const std::string_view type = restField(afterComma).substr(0, 5);
    const bool astro = type == "ASTRO";
    const bool sphere = astro || type == "SPHER";
    const long long first = (long long)reader.objectPointBase + reader.objectPointCount + 1;
    std::string buffer;
    for (long long k = first; k < first + n; ++k) {
        const std::string_view line =
            readStatementView(textStore.chunkCount, reader.cursor, buffer);
        const int point = pointToWrite(k);
        scene.pointNames[point] = std::string(firstField(line));
        if (findingSink) [[unlikely]]
            checkPointName(scene.pointNames[point]);
        if (sphere)
            readSpherePoint(point, line, astro);
        else
            readStandardPoint(point, line);
    }
    reader.objectPointCount = wrapCount(reader.objectPointCount + n);
    const std::string_view closing = readStatementView(textStore.chunkCount, reader.cursor, buffer);
    if (findingSink) [[unlikely]]
        checkClosingLine(headerLine, closing, BlockKind::points);
}

void readElementBlock(std::string_view header, bool planes) {
    const BlockKind kind = planes ? BlockKind::planes : BlockKind::lines;
    const int headerLine = currentFindingLine();
    if (findingSink) [[unlikely]]
        checkBlockHeader(header, kind);
    const int16_t n = readBlockCount(firstField(restField(header)));
    const long long first = (long long)reader.objectElementBase + reader.objectElementCount + 1;
    std::string buffer;
    for (long long e = first; e < first + n; ++e) {
        const std::string_view line =
            readStatementView(textStore.chunkCount, reader.cursor, buffer);
        const int element = elementToWrite(e);
        if (findingSink) [[unlikely]]
            noteElementLine(element);
        if (planes)
            readPlaneElement(element, line);
        else
            readLineElement(element, line);
    }
    reader.objectElementCount = wrapCount(reader.objectElementCount + n);
    const std::string_view closing = readStatementView(textStore.chunkCount, reader.cursor, buffer);
    if (findingSink) [[unlikely]]
        checkClosingLine(headerLine, closing, kind);
}
