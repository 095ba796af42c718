// Findings on point, line and plane blocks.
#include "scene/block_checks.h"

#include "records/model.h"
#include "scene/findings.h"
#include "scene/numbers.h"
#include "scene/reader.h"
#include "scene/textstore.h"

#include <cmath>
#include <cstdio>

namespace {

// Tells a scene's author what becomes of faulty point, line and plane blocks: counts, closing
// lines, point references, long elements and label names. The functions only word and report
// findings; the scene and the reader's position stay as they are. Several of them look at the
// shared scene or reader, so they must be called while those still stand at the item being judged.
// A closing line is judged after its block has been read, which is why that finding is given the
// header's line number.
struct BlockWords {
    const char* header; // the keyword
    const char* end;    // its end line
    const char* lines;  // what its lines are
};

// wordsOf indexes this table with the enumerator's value, so the rows must stay in the order of
// BlockKind.
const BlockWords blockWords[] = {
    {"BEGINPLOT", "ENDPLOT", "points"},
    {"BEGINLINE", "ENDLINE", "lines"},
    {"BEGINPLANE", "ENDPLANE", "planes"},
};

const BlockWords& wordsOf(BlockKind kind) {
    return blockWords[int(kind)];
}

std::string shown(std::string_view text) {
    // A text of 40 characters is shown whole; from 41 on it is cut and "..." stands inside the
    // closing quote.
    constexpr size_t longest = 40;
    return "'" + std::string(text.substr(0, longest)) + (text.size() > longest ? "...'" : "'");
}

std::string decimal(double value) {
    // Fifteen digits with sign, point and exponent need well under 32 bytes. %.15g prints 40000 as
    // "40000", where std::to_string would add six decimals.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

} // namespace

short readBlockCount(std::string_view field) {
    // A named local, so that it lasts until readInteger has returned. checkBlockHeader has its own
    // findings for a bad count.
    QuietNumbers quiet;
    return readInteger(field);
}

void checkBlockHeader(std::string_view header, BlockKind kind) {
    const BlockWords& words = wordsOf(kind);
    if (header.find(',') == std::string_view::npos) {
        reportHere(FindingKind::block,
                   std::string("a ") + words.header +
                       " header without a count that was not given one (only a header that "
                       "ends right after its keyword gets one): the block reads no lines and "
                       "its lines are read as statements");
        return;
    }
    const std::string_view field = firstField(restField(header));
    if (!startsWithNumber(field)) {
        reportHere(FindingKind::block,
                   "the count " + shown(field) + " is not a number: the block reads no lines");
        return;
    }
    // The fraction is dropped before the range tests: 12.9 counts as 12, and -0.5 becomes zero,
    // which is not reported as below 0.
    const double written = std::trunc(readNumberOrZero(field));
    if (std::fabs(written) >= 2147483648.0) return; // the load fails on it: reported as such
    if (written > 32767 || written < -32768) {
        // Keeps the low 16 bits and reads them as signed: 40000 gives -25536, so no lines are
        // read; 70000 gives 4464, so only that many are; 65536 gives 0. The fmod comes first so
        // that the value fits the integer casts, and it keeps the sign, so -40000 gives 25536.
        const short wrapped =
            short(uint16_t(uint32_t(int32_t(std::fmod(written, 65536.0))) & 0xFFFF));
        std::string message = "block of " + decimal(written) + " " + words.lines +
                              ": the count wraps to " + std::to_string(wrapped) +
                              " (counts are 16-bit)";
        message += wrapped <= 0 ? ", so the block reads no lines and its lines are read as "
                                  "statements"
                                : ", so only " + std::to_string(wrapped) + " lines are read";
        reportHere(FindingKind::wrap, message);
    } else if (written < 0) {
        reportHere(FindingKind::block, "a count below 0: the block reads no lines");
    }
    if (kind == BlockKind::points) {
        const std::string_view type = restField(restField(header));
        // When taking the rest a second time gives the same text, no type field follows the count,
        // and there is nothing to check.
        if (type != restField(header) && !type.empty()) {
            // Five letters decide, in capitals: "SPHERE" and "SPHER" both pass, while "sphere" or
            // "AST" is reported as read as STANDARD.
            const std::string_view five = type.substr(0, 5);
            if (five != "STAND" && five != "SPHER" && five != "ASTRO")
                reportHere(FindingKind::block,
                           "point type " + shown(type) + " is read as STANDARD (x, y, z)");
        }
    }
}

void checkClosingLine(int headerLine, std::string_view closing, BlockKind kind) {
    const BlockWords& words = wordsOf(kind);
    // Only the beginning has to match, so text after the end word is accepted. This comes before
    // the end-of-text test, so a proper end line that is the last line of the text gives no
    // finding.
    if (closing.substr(0, std::string_view(words.end).size()) == words.end) return;
    // Holds only while the reader still stands just behind the closing line; call this before
    // anything more is read.
    const bool atEnd = reader.cursor.chunk > textStore.chunkCount;
    std::string message =
        atEnd ? std::string("the text ends inside this block: its count is larger than its lines")
              : "the count of this block does not match its lines: " +
                    (closing.empty() ? std::string("an empty line") : shown(closing)) +
                    " is read as its closing line instead of " + words.end;
    reportLine(headerLine, FindingKind::block, message);
}

// For references outside 1..pointCount only: whatever is not past the end is worded as below 1.
// With 8 points, 9 takes the first message and 0 or -3 the second. The message shows both the
// field as written and the number it was read as, since the two can differ.
void reportReference(std::string_view field, short point) {
    const std::string written = shown(field);
    if (point > scene.pointCount)
        reportHere(FindingKind::reference, "point reference " + written + " names point " +
                                               std::to_string(point) + ", past the scene's " +
                                               std::to_string(scene.pointCount) +
                                               " points: it becomes point 1");
    else
        reportHere(FindingKind::reference, "point reference " + written + " names point " +
                                               std::to_string(point) +
                                               ", below 1: the clean-up makes it point 1");
}

void reportLongElement(int count, bool plane) {
    // A line may hold one point fewer than a plane in the same tables.
    const int most = plane ? scene.maxElementPoints : scene.maxElementPoints - 1;
    reportHere(FindingKind::block, std::string(plane ? "a plane" : "a line") + " of " +
                                       std::to_string(count) + " points, more than the " +
                                       std::to_string(most) +
                                       " the tables hold: it keeps only its first two");
}

void checkPointName(const std::string& name) {
    const std::string_view prefix = "[TEXT/";
    // Six or more characters without the exact prefix are no label. They are reported only if
    // capitals would make them one, as with "[Text/"; other names pass silently.
    if (name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) != 0) {
        std::string upper = name.substr(0, prefix.size());
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (upper == prefix)
            reportHere(FindingKind::name, "'" + name.substr(0, prefix.size()) +
                                              "' is no label: the prefix is '[TEXT/' in capitals");
        return;
    }
    // Names shorter than the prefix arrive here too; compare stops at their end and finds them
    // unequal.
    if (name.compare(0, prefix.size(), prefix) != 0) return;
    std::string_view content = std::string_view(name).substr(prefix.size());
    const size_t close = content.find(']');
    if (close == std::string_view::npos)
        reportHere(FindingKind::name, "the label name " + shown(name) +
                                          " has no ']' (a comma ends a name): it shows " +
                                          "everything after '[TEXT/'");
    else
        content = content.substr(0, close);
    // A label without a slash is plain text and carries no colour to check.
    if (content.find('/') == std::string_view::npos) return;
    // In "[TEXT/255/0/300/Hi]" the components are 255, 0 and 300; the last is reported, its low
    // eight bits being 44. When no slash is left, the content stays unchanged and the remaining
    // rounds test the same field.
    for (int component = 0; component < 3; ++component) {
        const std::string_view field = content.substr(0, content.find('/'));
        const double value = readNumberOrZero(field);
        if (!startsWithNumber(field))
            reportHere(FindingKind::number,
                       "label colour " + shown(field) + " is not a number: it reads as 0");
        else if (std::trunc(value) < 0 || std::trunc(value) > 255)
            reportHere(FindingKind::colour, "label colour component " + decimal(value) +
                                                " lies outside 0..255: its low eight bits give " +
                                                std::to_string(int(colourByteOf(value))));
        const size_t slash = content.find('/');
        if (slash != std::string_view::npos) content = content.substr(slash + 1);
    }
}
