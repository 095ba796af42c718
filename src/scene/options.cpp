// Taking the OPTIONS block of a scene file out for the movie playback.
#include "scene/options.h"

#include "records/keyframes.h"
#include "records/settings.h"
#include "scene/findings.h"
#include "scene/numbers.h"
#include "scene/textstore.h"

#include <string>
#include <string_view>

namespace {

constexpr int maxOptionLines = 255;
constexpr std::string_view blockStart = "OPTIONS\r\n";
constexpr std::string_view blockEnd = "ENDOPTIONS\r\n";

// The block's text: after the start text up to the end text, or to the end of the store.
std::string blockText(Cursor start) {
    const auto& chunks = textStore.fileChunks;
    std::string text;
    int pos = start.pos + int(blockStart.size());
    for (int c = start.chunk; c <= textStore.chunkCount; ++c, pos = 1) {
        const Cursor end = findText(c, c, pos, blockEnd);
        if (end.chunk != 0) {
            text.append(chunks[c], size_t(pos - 1), size_t(end.pos - pos));
            break;
        }
        if (size_t(pos - 1) < chunks[c].size()) text.append(chunks[c], size_t(pos - 1));
    }
    return text;
}

// The block starts where "OPTIONS" and a line end are first found, also at the end of an
// "ENDOPTIONS" line or of any line that ends in OPTIONS.
void checkBlockStart(Cursor start) {
    const std::string& chunk = textStore.fileChunks[start.chunk];
    if (start.pos == 1 || chunk[size_t(start.pos - 2)] == '\n') return;
    reportAt(start, FindingKind::options,
             "the OPTIONS block starts at the end of this line, where 'OPTIONS' and a line end "
             "are first found: the lines after it are read as keyframes");
}

// Lines past the 255th (a block without its ENDOPTIONS line is reported by the statement
// pass, which skips the rest of the text then). USED is how much of TEXT the lines took.
void checkBlockEnd(Cursor start, const std::string& text, size_t used) {
    if (text.find("\r\n", used) != std::string::npos)
        reportAt(start, FindingKind::options,
                 "the OPTIONS block has more than 255 lines: only the first 255 are kept");
}

// The playback's reading of a keyframe: fields 2 to 12 are numbers; 11 and 12 are pointer
// positions in thousandths; past the last comma every field repeats the last number.
void checkKeyframe(int line, std::string_view option) {
    static const char* const names[13] = {"",
                                          "caption",
                                          "shift x",
                                          "distance",
                                          "shift z",
                                          "",
                                          "beta",
                                          "",
                                          "zoom",
                                          "near depth",
                                          "perspective",
                                          "pointer x (gamma)",
                                          "pointer y (alpha)"};
    int commas = 0;
    for (char c : option)
        commas += c == ',';
    if (commas < 11)
        reportLine(line, FindingKind::keyframe,
                   "a keyframe of " + std::to_string(commas + 1) +
                       " fields of 12: the missing ones repeat the last number");
    std::string_view rest = option;
    for (int f = 2; f <= 12 && f <= commas + 1; ++f) {
        rest = restField(rest);
        if (f == 5 || f == 7) continue;
        const std::string_view field = firstField(rest);
        if (!startsWithNumber(field)) {
            reportLine(line, FindingKind::keyframe,
                       std::string(names[f]) + " '" + std::string(field) +
                           "' is not a number: it reads as 0");
            continue;
        }
        const double value = readNumberOrZero(field);
        if (f >= 11 && (value < 0 || value > 1000))
            reportLine(line, FindingKind::keyframe,
                       std::string(names[f]) + " lies outside 0..1000: it is clamped");
        if (f == 3 && value == 0)
            reportLine(line, FindingKind::keyframe, "a distance of 0: the view has no depth");
    }
}

// Every option line of the block (TEXT, of which the lines took USED bytes), and a block of
// a single keyframe, which does not make a movie.
void checkKeyframes(Cursor start, const std::string& text, size_t used) {
    Cursor first = start;
    first.pos += int(blockStart.size());
    int line = lineAt(first);
    for (size_t from = 0; from < used; ++line) {
        const size_t end = text.find("\r\n", from);
        const std::string_view option(text.data() + from, end - from);
        if (option.substr(0, 5) != "FIND,") checkKeyframe(line, option);
        from = end + 2;
    }
    if (keyframes.optionLineCount == 1)
        reportAt(start, FindingKind::keyframe,
                 "an OPTIONS block of one keyframe makes no movie: the scene tumbles");
}

} // namespace

void extractOptions() {
    const Cursor start = findText(textStore.chunkCount, 1, 1, blockStart);
    if (start.chunk == 0) {
        keyframes.optionLineCount = 0;
        return;
    }
    if (findingSink) [[unlikely]]
        checkBlockStart(start);
    const std::string text = blockText(start);
    keyframes.optionLines.assign(1, std::string());
    keyframes.optionLineCount = 0;
    size_t from = 0;
    for (int line = 0; line < maxOptionLines; ++line) {
        const size_t end = text.find("\r\n", from);
        if (end == std::string::npos) break; // the rest has no line end: not a line
        const std::string_view option(text.data() + from, end - from);
        from = end + 2;
        if (option.substr(0, 5) == "FIND,") {
            settings.highlightName = std::string(option.substr(5));
        } else {
            keyframes.optionLines.emplace_back(option);
            ++keyframes.optionLineCount;
        }
    }
    if (findingSink) [[unlikely]] {
        checkBlockEnd(start, text, from);
        checkKeyframes(start, text, from);
    }
}
