// The text store of one scene file, the statement reader and the shared field rules.
// Numbers in fields are read by scene/numbers.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Chunks 1..chunkCount hold the file's bytes followed by one CR; chunk 0 stays empty.
// Filled by fillTextStore at the start of a load, emptied at its end.
struct TextStore {
    std::vector<std::string> fileChunks{std::string()};
    int chunkCount = 0;
};

extern TextStore textStore;

// A position in the text store: chunk number and 1-based byte position.
struct Cursor {
    int chunk = 0;
    int pos = 0;
};

inline constexpr int chunkPieceSize = 30000;
inline constexpr int maxChunks = 500;

// Empties the store (chunks 0..500 all empty, chunkCount 0).
void emptyTextStore();

// Loads the file into the store; returns its length. Throws LoadFault when the file cannot be
// read or is larger than 499 pieces (14,970,000 bytes).
long long fillTextStore(const std::string& path);

// Fills the store from bytes already in memory (same rules as fillTextStore).
void fillTextStoreFrom(std::string_view bytes);

// The next statement line at the cursor (CR LF removed, spaces trimmed, "REM " lines
// skipped); advances the cursor. At the end of the text the cursor's chunk becomes
// lastChunk + 1. The line is a view into the text store when it lies within one chunk, else
// into BUFFER; valid until the store or BUFFER changes.
std::string_view readStatementView(int lastChunk, Cursor& cursor, std::string& buffer);

// Finds TEXT in chunks firstChunk..lastChunk (from startPos in the first). Returns chunk and
// 1-based position, or {0, 0}. Never finds an occurrence that straddles two chunks.
Cursor findText(int lastChunk, int firstChunk, int startPos, std::string_view text);

// Field rules that the scene text, the OPTIONS lines and the label names all follow.
// firstField: text before the first comma, or all of it. restField: text after the first
// comma, or all of it again when there is none.
std::string_view firstField(std::string_view text);
std::string_view restField(std::string_view text);

// True when LINE begins with KEYWORD (compared as written).
inline bool beginsWith(std::string_view line, std::string_view keyword) {
    return line.substr(0, keyword.size()) == keyword;
}
