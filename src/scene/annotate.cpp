// Block header annotation: counts the data lines of blocks whose headers carry no count.
#include "scene/annotate.h"

#include "scene/findings.h"

#include <string>

namespace {

// Writes missing line counts into block headers, directly in the text store. annotateBlockHeaders
// sweeps the text once for each table row, and at each match annotateBlock reads on to the end
// line, counting, then inserts the count behind the keyword. A header changed this way no longer
// matches the later rows, so it is not counted twice.
struct HeaderForm {
    std::string_view search;
    std::string_view suffix;
    int keywordLength;
    std::string_view end;
};

const HeaderForm headerForms[] = {
    {"BEGINPLOT\r\n", ",STANDARD", 9, "ENDPLOT"}, {"BEGINPLOT,STANDARD", "", 9, "ENDPLOT"},
    {"BEGINPLOT,ASTRO", "", 9, "ENDPLOT"},        {"BEGINPLOT,SPHERE", "", 9, "ENDPLOT"},
    {"BEGINLINE\r\n", "", 9, "ENDLINE"},          {"BEGINPLANE\r\n", "", 10, "ENDPLANE"},
};

// The line's first END.size() bytes, padded with spaces, equal END.
bool beginsWithPadded(std::string_view line, std::string_view end) {
    // Bytes after END are ignored: "ENDPLOT,x" closes a block, while the shorter "ENDPLO" does
    // not.
    for (size_t i = 0; i < end.size(); ++i)
        if ((i < line.size() ? line[i] : ' ') != end[i]) return false;
    return true;
}

} // namespace

void annotateBlock(std::string_view end, std::string_view suffix, int keywordLength, int lastChunk,
                   Cursor& cursor) {
    // The cursor moves on with every read, so the header's place is kept for the finding and the
    // insert.
    const Cursor header = cursor;
    std::string buffer;
    long long counter = 0;
    for (;;) {
        const std::string_view line = readStatementView(lastChunk, cursor, buffer);
        if (cursor.chunk > lastChunk) { // no end line: the unterminated rest is not a line
            if (findingSink) [[unlikely]]
                reportAt(header, FindingKind::block,
                         std::string(end) +
                             " never comes after this header: the rest of the "
                             "file is counted as the block (" +
                             std::to_string(counter - 1) + " lines)");
            break;
        }
        if (beginsWithPadded(line, end)) break;
        if (!line.empty()) ++counter;
    }
    // The header line itself was counted.
    const std::string insert = "," + std::to_string(counter - 1) + std::string(suffix);
    // `pos` counts from 1 and insert from 0. At pos 1 with keyword length 9 and three data lines,
    // the counter is 4 and "BEGINPLOT" becomes "BEGINPLOT,3,STANDARD".
    textStore.fileChunks[header.chunk].insert(size_t(header.pos - 1 + keywordLength), insert);
}

void annotateBlockHeaders(int lastChunk) {
    for (const HeaderForm& form : headerForms) {
        Cursor cursor;
        for (;;) {
            const Cursor found = findText(lastChunk, cursor.chunk, cursor.pos, form.search);
            // Chunk 0 means no further match; text chunks count from 1.
            if (found.chunk == 0) break;
            cursor = found;
            annotateBlock(form.end, form.suffix, form.keywordLength, lastChunk, cursor);
        }
    }
}
