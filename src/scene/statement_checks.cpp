// Findings on geometry statements: unknown keywords, numbers that are missing or not
// numbers, sweeps and drags that add nothing or a great deal.
#include "scene/statement_checks.h"

#include "scene/findings.h"
#include "scene/numbers.h"
#include "scene/reader.h"
#include "scene/textstore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What a keyword does and how many numbers it uses.
struct Operation {
    // The /P kinds take six numbers, the last three being the colour. The line forms take three
    // and CENTER takes none.
    enum Kind { unknown, sweep, sweepPlanes, turn, drag, dragPlanes, move, scale, centre } kind;
    int numbers;
};

// Matches K the way runGeometryStatement picks the operation, so both must change together, or the
// findings describe a different operation from the one that runs. The sweeps and DRAG match by
// their beginning, the other keywords only as a whole. K must already be upper-cased.
Operation operationOf(std::string_view k) {
    for (std::string_view sweep : {"ALPHA ROTATE", "BETA ROTATE", "GAMMA ROTATE"})
        if (k.substr(0, sweep.size()) == sweep)
            return k.substr(sweep.size(), 2) == "/P" ? Operation{Operation::sweepPlanes, 6}
                                                     : Operation{Operation::sweep, 3};
    if (k == "TURN") return {Operation::turn, 3};
    // Only the exact keyword DRAG/P selects the plane form: "DRAG/PX" is a line drag, while "ALPHA
    // ROTATE/PX" is still a plane sweep.
    if (k.substr(0, 4) == "DRAG")
        return k == "DRAG/P" ? Operation{Operation::dragPlanes, 6} : Operation{Operation::drag, 3};
    if (k == "MOVE") return {Operation::move, 3};
    if (k == "SCALE") return {Operation::scale, 3};
    if (k == "CENTER") return {Operation::centre, 0};
    return {Operation::unknown, 0};
}

// The number fields after the keyword, as written.
std::vector<std::string_view> numberFields(std::string_view text) {
    std::vector<std::string_view> fields;
    // Each comma opens one field, even an empty one: "MOVE,1,," gives "1", "" and "". The keyword
    // before the first comma is never stored, and without a comma the list is empty. The fields
    // are views into the caller's text.
    for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',')) {
        text = text.substr(comma + 1);
        fields.push_back(firstField(text));
    }
    return fields;
}

std::string numberText(double value) {
    // The longest result of %.15g, with sign, point and a three-digit exponent, is 22 characters,
    // so 32 bytes hold it.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

void checkNumbers(const Operation& op, const std::vector<std::string_view>& fields) {
    const int present = int(fields.size());
    // Fields beyond the ones the operation uses are not checked.
    for (int i = 0; i < op.numbers && i < present; ++i)
        if (!startsWithNumber(fields[size_t(i)]))
            reportHere(FindingKind::number,
                       "'" + std::string(fields[size_t(i)]) + "' is not a number: it reads as 0");
    if (present >= op.numbers) return;
    if (present >= 3 && op.numbers == 6)
        reportHere(FindingKind::number,
                   "the colour (the 4th to 6th numbers) is missing: the statement keeps the "
                   "numbers of an earlier one");
    else if (present < 3)
        reportHere(FindingKind::number, "the statement has " + std::to_string(present) +
                                            " of its " + std::to_string(op.numbers) +
                                            " numbers: the missing ones repeat the last field");
}

// The step angles start + step, start + 2 step, ... that do not pass END.
double stepsOf(double start, double end, double step) {
    // Guards the division below.
    if (step == 0) return 0;
    // The quotient is positive only when the step leads from start towards END: 0 to 90 by -10
    // gives -9 and so no step, 90 to 0 by -10 gives 9.
    const double span = (end - start) / step;
    // The small addition makes up for rounding: 0.3 / 0.1 comes out just under 3 and would
    // otherwise count as 2 steps.
    return span >= 1 ? std::floor(span + 1e-9) : 0;
}

void checkSweep(const std::vector<std::string_view>& fields, double a, double b, double c) {
    if (reader.objectPointCount == 0 && reader.objectElementCount == 0) {
        reportHere(FindingKind::step, "the object has no points or elements yet: the sweep "
                                      "does nothing");
        return;
    }
    // With fewer than three fields checkNumbers has already reported the missing ones.
    if (fields.size() < 3 || c == 0) return; // a step of 0 fails the load: reported as such
    const double steps = stepsOf(a, b, c);
    if (steps == 0)
        reportHere(FindingKind::step, "a sweep from " + numberText(a) + " to " + numberText(b) +
                                          " by " + numberText(c) +
                                          " makes no step: it adds no ring");
    else if (steps > 1000)
        reportHere(FindingKind::step, "a sweep of " + numberText(steps) +
                                          " steps: " + numberText(steps) + " copies of the object");
}

void checkDrag(const Operation& op, std::string_view keyword, double dx, double dy, double dz) {
    // Tested before the early return below, so a keyword like "DRAGX" is reported even when the
    // object is still empty.
    if (op.kind == Operation::drag && keyword != "DRAG")
        reportHere(FindingKind::statement,
                   "'" + std::string(keyword) + "' is taken as the line form DRAG");
    if (reader.objectPointCount == 0) {
        reportHere(FindingKind::step, "the object has no points yet: the drag does nothing");
        return;
    }
    // Points are known to exist here, so only the elements are missing.
    if (op.kind == Operation::dragPlanes && reader.objectElementCount == 0)
        reportHere(FindingKind::step, "DRAG/P of an object without elements adds no planes, only "
                                      "the moved copies of its points");
    if (dx == 0 && dy == 0 && dz == 0)
        reportHere(FindingKind::step, "a drag by 0, 0, 0: the copy lies on the object, its "
                                      "new elements have no length");
}

// The value of number field I as the statement reads it (missing fields repeat the last).
double fieldValue(const std::vector<std::string_view>& fields, size_t i) {
    // Without this, size() - 1 would wrap around and the index would lie outside the empty list.
    if (fields.empty()) return 0;
    // For "MOVE,5" all three values are 5, just as restField hands the same last field back to
    // runGeometryStatement.
    const std::string_view field = fields[std::min(i, fields.size() - 1)];
    // A number too large for a double gives 0 here instead of a LoadFault; readNumber in
    // runGeometryStatement meets the same field afterwards.
    return startsWithNumber(field) ? readNumberOrZero(field) : 0;
}

} // namespace

// Runs before the operation itself, so the object's counts are those the statement starts from.
void checkGeometryStatement(std::string_view keyword, std::string_view text) {
    QuietNumbers quiet;
    const Operation op = operationOf(keyword);
    if (op.kind == Operation::unknown) {
        reportHere(FindingKind::statement,
                   "unknown geometry statement '=" + std::string(keyword) + "' is skipped");
        return;
    }
    const std::vector<std::string_view> fields = numberFields(text);
    checkNumbers(op, fields);
    // Only the first three numbers are evaluated; a colour is merely counted and checked for being
    // numeric by checkNumbers.
    const double a = fieldValue(fields, 0), b = fieldValue(fields, 1), c = fieldValue(fields, 2);
    if (op.kind == Operation::sweep || op.kind == Operation::sweepPlanes)
        checkSweep(fields, a, b, c);
    else if (op.kind == Operation::drag || op.kind == Operation::dragPlanes)
        checkDrag(op, keyword, a, b, c);
}
