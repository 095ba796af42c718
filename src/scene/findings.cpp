// What the loader did silently with a scene file: the findings and where they are.
#include "scene/findings.h"

#include "records/model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>

std::vector<Finding>* findingSink = nullptr;

namespace {

// Per-load state, alive while a listener is set.
struct FindingState {
    std::string path;
    std::string text;                // the file's bytes as read
    std::vector<size_t> lineStarts;  // offsets of the lines of TEXT, built on first use
    std::vector<int> lineEndsBefore; // CR LF pairs in the chunks before each chunk
    const Cursor* cursor = nullptr;  // the cursor of the pass that runs
    bool counting = false;           // that pass is the counting pass
    int lineAtFault = 0;             // the line a fault ended the pass on
    std::string firstReference;      // the first reference finding of its line
    int moreReferences = 0;          // and how many followed it on that line
    int quiet = 0;                   // nesting of QuietNumbers
    int reported = 0, leftOut = 0;   // findings of this load, kept and left out
    std::vector<int> elementLines;   // the line that made each element
    std::vector<Finding> fileWide;   // written at the end, after the line findings
    struct SkippedRun {
        int first = 0, last = 0, lines = 0;
        std::string firstLine;
    } skipped;
};

FindingState state;

const char* const kindNames[] = {"wrap",      "reference", "number",  "colour",   "name",
                                 "statement", "block",     "options", "keyframe", "plane",
                                 "step",      "builtin",   "failure"};

// CR LF pairs in S before index END.
int lineEndsIn(const std::string& s, size_t end) {
    int count = 0;
    const char* base = s.data();
    for (size_t from = 0; from + 1 < end;) {
        const void* cr = std::memchr(base + from, '\r', end - from - 1);
        if (!cr) break;
        const size_t at = size_t(static_cast<const char*>(cr) - base);
        if (base[at + 1] == '\n') ++count;
        from = at + 1;
    }
    return count;
}

// CR LF pairs of the text store before POSITION. The annotation inserts counts into header
// lines but never a line end, so the figures hold for the whole load.
int lineEndsBefore(Cursor position) {
    const auto& chunks = textStore.fileChunks;
    const int last = textStore.chunkCount;
    if (int(state.lineEndsBefore.size()) != last + 2) {
        state.lineEndsBefore.assign(size_t(last + 2), 0);
        for (int c = 1; c <= last; ++c)
            state.lineEndsBefore[c + 1] =
                state.lineEndsBefore[c] + lineEndsIn(chunks[c], chunks[c].size());
    }
    if (position.chunk < 1) return 0;
    if (position.chunk > last) return state.lineEndsBefore[last + 1];
    const std::string& chunk = chunks[position.chunk];
    const size_t end = std::min(chunk.size(), size_t(std::max(position.pos - 1, 0)));
    return state.lineEndsBefore[position.chunk] + lineEndsIn(chunk, end);
}

// Line LINE (1-based) of the file as read, without its line end.
std::string lineText(int line) {
    if (state.lineStarts.empty()) {
        state.lineStarts.push_back(0);
        for (size_t at = state.text.find("\r\n"); at != std::string::npos;
             at = state.text.find("\r\n", at + 2))
            state.lineStarts.push_back(at + 2);
    }
    if (line < 1 || size_t(line) > state.lineStarts.size()) return {};
    const size_t start = state.lineStarts[size_t(line - 1)];
    const size_t end = state.text.find("\r\n", start);
    return state.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void append(int line, FindingKind kind, const std::string& message) {
    if (!findingSink) return;
    if (!findingSink->empty()) {
        Finding& last = findingSink->back();
        if (last.line == line && last.kind == kind && last.message == message) return;
        // Further references of one line: counted in the first one's finding.
        if (kind == FindingKind::reference && last.kind == kind && last.line == line) {
            ++state.moreReferences;
            last.message = state.firstReference + " (and " + std::to_string(state.moreReferences) +
                           " more on this line)";
            return;
        }
    }
    if (kind == FindingKind::reference) state.firstReference = message, state.moreReferences = 0;
    if (state.reported >= maxFindingsPerLoad) {
        ++state.leftOut;
        return;
    }
    ++state.reported;
    findingSink->push_back(Finding{state.path, line, lineText(line), kind, message});
}

std::string quoted(std::string_view text) {
    constexpr size_t longest = 40;
    if (text.size() <= longest) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, longest)) + "...'";
}

std::string decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

bool beginsWithText(std::string_view line, std::string_view keyword) {
    return line.substr(0, keyword.size()) == keyword;
}

// Why a skipped line is worth a look.
std::string skippedMessage(std::string_view line) {
    for (std::string_view end : {"ENDPLOT", "ENDLINE", "ENDPLANE"})
        if (beginsWithText(line, end))
            return quoted(line) + " outside a block is skipped: the block before it has more "
                                  "lines than its count, or it closes no block";
    std::string upper(line.substr(0, 11));
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    for (std::string_view keyword : {"BEGINOBJECT", "BEGINPLOT", "BEGINLINE", "BEGINPLANE",
                                     "BEGINCOPY", "ENDOBJECT", "OPTIONS"})
        if (beginsWithText(upper, keyword))
            return quoted(line) + " is skipped: keywords are upper case";
    return "unknown statement " + quoted(line) + " is skipped";
}

void flushSkipped() {
    FindingState::SkippedRun& run = state.skipped;
    if (run.lines == 0) return;
    std::string message = skippedMessage(run.firstLine);
    if (run.lines == 2)
        message += " (and so is the line after it)";
    else if (run.lines > 2)
        message += " (and so are the " + std::to_string(run.lines - 1) +
                   " lines after it, to line " + std::to_string(run.last) + ")";
    const int line = run.first;
    run = FindingState::SkippedRun{};
    append(line, FindingKind::statement, message);
}

int lineBeforeCursor(Cursor cursor) {
    if (cursor.chunk > textStore.chunkCount) return lineEndsBefore(cursor) + 1;
    return lineEndsBefore(cursor);
}

} // namespace

const char* findingKindName(FindingKind kind) {
    return kindNames[int(kind)];
}

void beginFindings(const std::string& path) {
    if (!findingSink) return;
    state = FindingState{};
    state.path = path;
}

void rememberSceneText(std::string_view bytes) {
    if (!findingSink) return;
    state.text.assign(bytes);
    state.lineStarts.clear();
    state.lineEndsBefore.clear();
}

void endFindings() {
    if (!findingSink) return;
    flushSkipped();
    for (const Finding& finding : state.fileWide)
        append(0, finding.kind, finding.message);
    if (state.leftOut > 0) {
        findingSink->push_back(
            Finding{state.path,
                    0,
                    {},
                    FindingKind::statement,
                    std::to_string(state.leftOut) + " more findings are left out"});
    }
    state.cursor = nullptr;
}

WatchedCursor::WatchedCursor(const Cursor* cursor, bool counting) {
    if (!findingSink) return;
    state.cursor = cursor;
    state.counting = counting;
}

WatchedCursor::~WatchedCursor() {
    if (!findingSink) return;
    if (std::uncaught_exceptions() > 0) state.lineAtFault = currentFindingLine();
    state.cursor = nullptr;
    state.counting = false;
}

int faultLine() {
    return findingSink ? state.lineAtFault : 0;
}

QuietNumbers::QuietNumbers() {
    ++state.quiet;
}
QuietNumbers::~QuietNumbers() {
    --state.quiet;
}

int currentFindingLine() {
    if (!findingSink || !state.cursor) return 0;
    return lineBeforeCursor(*state.cursor);
}

int lineAt(Cursor position) {
    return findingSink ? lineEndsBefore(position) + 1 : 0;
}

void reportAt(Cursor position, FindingKind kind, const std::string& message) {
    if (!findingSink) return;
    flushSkipped();
    append(lineEndsBefore(position) + 1, kind, message);
}

void reportHere(FindingKind kind, const std::string& message) {
    if (!findingSink) return;
    flushSkipped();
    append(currentFindingLine(), kind, message);
}

void reportLine(int line, FindingKind kind, const std::string& message) {
    if (!findingSink) return;
    flushSkipped();
    append(line, kind, message);
}

void reportFile(FindingKind kind, const std::string& message) {
    if (!findingSink) return;
    state.fileWide.push_back(Finding{state.path, 0, {}, kind, message});
}

void reportSkippedHere(std::string_view line) {
    if (!findingSink || line.empty() || beginsWithText(line, "ENDOBJECT") ||
        beginsWithText(line, "ENDOPTION"))
        return;
    const int here = currentFindingLine();
    FindingState::SkippedRun& run = state.skipped;
    if (run.lines > 0 && here == run.last + 1) {
        run.last = here;
        ++run.lines;
        return;
    }
    flushSkipped();
    run = FindingState::SkippedRun{here, here, 1, std::string(line)};
}

void noteNotANumber(std::string_view field) {
    if (!findingSink || !state.cursor || state.counting || state.quiet > 0) return;
    const int here = currentFindingLine();
    if (lineText(here).find_first_not_of(' ') == std::string::npos) {
        reportHere(FindingKind::number, "an empty line is read as a data line of the block, "
                                        "with every number 0: the lines after it are read "
                                        "one place late");
        return;
    }
    size_t start = 0;
    while (start < field.size() && field[start] == ' ')
        ++start;
    if (start == field.size())
        reportHere(FindingKind::number, "a number is missing: it reads as 0");
    else
        reportHere(FindingKind::number,
                   quoted(firstField(field)) + " is not a number: it reads as 0");
}

void noteWrappedInteger(double value, short result) {
    if (!findingSink || !state.cursor || state.counting || state.quiet > 0) return;
    reportHere(FindingKind::wrap, decimal(std::trunc(value)) +
                                      " does not fit 16 bits: it wraps to " +
                                      std::to_string(result));
}

void noteColourOutOfRange(double value, unsigned char result) {
    if (!findingSink || !state.cursor || state.counting) return;
    reportHere(FindingKind::colour, "colour component " + decimal(value) +
                                        " lies outside 0..255: its low eight bits give " +
                                        std::to_string(int(result)));
}

void noteElementLine(int element) {
    if (!findingSink || element < 0) return;
    if (state.elementLines.size() <= size_t(element))
        state.elementLines.resize(size_t(element) + 1);
    state.elementLines[size_t(element)] = currentFindingLine();
}

void noteElementsUpTo(int last) {
    if (!findingSink || last < 1) return;
    const int here = currentFindingLine();
    if (state.elementLines.size() <= size_t(last)) state.elementLines.resize(size_t(last) + 1);
    for (int e = 1; e <= last; ++e)
        if (state.elementLines[size_t(e)] == 0) state.elementLines[size_t(e)] = here;
}

void forgetElements(int first, int count) {
    if (!findingSink || first < 1 || count <= 0) return;
    auto& lines = state.elementLines;
    if (size_t(first) >= lines.size()) return;
    const size_t end = std::min(lines.size(), size_t(first) + size_t(count));
    lines.erase(lines.begin() + first, lines.begin() + long(end));
}

void forgetDeletedElements(const std::vector<int>& deleted, const char* why) {
    if (!findingSink || deleted.empty()) return;
    flushSkipped();
    auto& lines = state.elementLines;
    std::map<int, int> perLine;
    for (int e : deleted)
        ++perLine[size_t(e) < lines.size() ? lines[size_t(e)] : 0];
    for (const auto& [line, count] : perLine) {
        const std::string message = count == 1 ? std::string(why) + ": the clean-up deletes it"
                                               : std::to_string(count) +
                                                     " elements made here are deleted by the "
                                                     "clean-up, as each is " +
                                                     why;
        if (line == 0)
            reportFile(FindingKind::plane, message);
        else
            append(line, FindingKind::plane, message);
    }
    // Close the gaps the way the clean-up moves the kept elements down.
    size_t to = 0, next = 0;
    for (size_t from = 0; from < lines.size(); ++from) {
        if (next < deleted.size() && size_t(deleted[next]) == from) {
            ++next;
            continue;
        }
        lines[to++] = lines[from];
    }
    lines.resize(to);
}

void checkPlanes() {
    if (!findingSink) return;
    flushSkipped();
    std::map<int, int> flatPerLine;
    const int last = std::min<int>(scene.elementCount, storedElements() - 1);
    for (int e = 1; e <= last; ++e) {
        if (!scene.elementIsPlane[e] || usedSlots(e) < 3) continue;
        const int p1 = pointOf(e, 1), p2 = pointOf(e, 2), p3 = pointOf(e, 3);
        const double ax = scene.pointX[p2] - scene.pointX[p1],
                     ay = scene.pointY[p2] - scene.pointY[p1],
                     az = scene.pointZ[p2] - scene.pointZ[p1];
        const double bx = scene.pointX[p3] - scene.pointX[p1],
                     by = scene.pointY[p3] - scene.pointY[p1],
                     bz = scene.pointZ[p3] - scene.pointZ[p1];
        const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const double cross = std::sqrt(nx * nx + ny * ny + nz * nz);
        const double sides =
            std::sqrt(ax * ax + ay * ay + az * az) * std::sqrt(bx * bx + by * by + bz * bz);
        if (cross > 1e-12 * sides && sides > 0) continue;
        ++flatPerLine[size_t(e) < state.elementLines.size() ? state.elementLines[size_t(e)] : 0];
    }
    const std::string why = "no shade of its own: its first three points lie on one line, so it "
                            "takes the shade of the plane drawn before it";
    for (const auto& [line, count] : flatPerLine) {
        const std::string message =
            count == 1 ? "a plane with " + why
                       : std::to_string(count) + " planes made here have " +
                             "no shade of their own: their first three points lie on one line";
        if (line == 0)
            reportFile(FindingKind::plane, message);
        else
            append(line, FindingKind::plane, message);
    }
}

bool startsWithNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}
