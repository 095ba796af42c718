// Point, line and plane blocks of the statement pass.
#include "scene/blocks.h"

#include "records/camera.h"
#include "records/model.h"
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
        if (point > scene.pointCount) point = 1;
        slotToWrite(e, j) = point;
    }
}

void readLineElement(int e, std::string_view line) {
    scene.elementNames[e] = reader.objectName + "/" + std::string(firstField(line));
    std::string_view rest = restField(line);
    int16_t count = readInteger(firstField(rest));
    if (count >= scene.maxElementPoints) count = 2;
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
    scene.planeCount = toCount(scene.planeCount + 1);
    if (count > scene.maxElementPoints) count = 2;
    scene.elementPointCount[e] = count;
    readReferences(e, count, restField(rest));
    // A plane is closed: its last slot repeats its first point.
    const int16_t first = slotAt(e, 1);
    if (first != slotAt(e, count)) {
        const int16_t closed = toCount(count + 1);
        slotToWrite(e, closed) = first;
        scene.elementPointCount[e] = closed;
    }
}

} // namespace

void readPointBlock(std::string_view header) {
    const std::string_view afterComma = restField(header);
    const int16_t n = readInteger(firstField(afterComma));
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
        if (sphere)
            readSpherePoint(point, line, astro);
        else
            readStandardPoint(point, line);
    }
    reader.objectPointCount = toCount(reader.objectPointCount + n);
    readStatementView(textStore.chunkCount, reader.cursor, buffer); // the closing line
}

void readElementBlock(std::string_view header, bool planes) {
    const int16_t n = readInteger(firstField(restField(header)));
    const long long first = (long long)reader.objectElementBase + reader.objectElementCount + 1;
    std::string buffer;
    for (long long e = first; e < first + n; ++e) {
        const std::string_view line =
            readStatementView(textStore.chunkCount, reader.cursor, buffer);
        const int element = elementToWrite(e);
        if (planes)
            readPlaneElement(element, line);
        else
            readLineElement(element, line);
    }
    reader.objectElementCount = toCount(reader.objectElementCount + n);
    readStatementView(textStore.chunkCount, reader.cursor, buffer); // the closing line
}
