// The text store of one scene file, the statement reader and the shared field rules.
#include "scene/textstore.h"

#include "platform/platform.h"
#include "scene/findings.h"
#include "scene/loadfault.h"

#include <charconv>
#include <cstdint>
#include <cstring>

TextStore textStore;

namespace {

constexpr long long maxStoredBytes = (long long)(maxChunks - 1) * chunkPieceSize;

bool endsWithLineEnd(const std::string& s) {
    return s.size() >= 2 && s[s.size() - 2] == '\r' && s.back() == '\n';
}

// Index of the first CR LF in S at or after FROM (0-based), or npos.
size_t findLineEnd(const std::string& s, size_t from) {
    const char* base = s.data();
    const size_t size = s.size();
    while (from + 1 < size) {
        const void* cr = std::memchr(base + from, '\r', size - from - 1);
        if (!cr) return std::string::npos;
        const size_t at = size_t(static_cast<const char*>(cr) - base);
        if (base[at + 1] == '\n') return at;
        from = at + 1;
    }
    return std::string::npos;
}

// Moves the start of a piece up to its first CR LF onto the end of the piece before it, so
// that every piece but the last ends at a line end.
void repairLineEnds() {
    auto& chunks = textStore.fileChunks;
    for (int k = 1; k < textStore.chunkCount; ++k) {
        if (endsWithLineEnd(chunks[k])) continue;
        const size_t at = findLineEnd(chunks[k + 1], 0);
        if (at == std::string::npos) continue;
        chunks[k].append(chunks[k + 1], 0, at + 2);
        chunks[k + 1].erase(0, at + 2);
    }
}

} // namespace

void emptyTextStore() {
    textStore.fileChunks.assign(maxChunks + 1, std::string());
    textStore.chunkCount = 0;
}

void fillTextStoreFrom(std::string_view bytes) {
    const long long length = (long long)bytes.size();
    if (length > maxStoredBytes) throw LoadFault("file larger than the text store");
    rememberSceneText(bytes);
    emptyTextStore();
    auto& chunks = textStore.fileChunks;
    if (length <= chunkPieceSize) {
        chunks[1].reserve(bytes.size() + 1);
        chunks[1].assign(bytes);
        chunks[1] += '\r';
        textStore.chunkCount = 1;
        return;
    }
    int n = 0;
    for (size_t at = 0; at < bytes.size(); at += chunkPieceSize)
        chunks[++n].assign(bytes.substr(at, chunkPieceSize));
    chunks[n + 1] = "\r";
    textStore.chunkCount = n + 1;
    repairLineEnds();
}

long long fillTextStore(const std::string& path) {
    const long long length = platform::fileLength(path);
    if (length < 0) throw LoadFault("file cannot be examined");
    if (length > maxStoredBytes) throw LoadFault("file larger than the text store");
    const auto bytes = platform::readFile(path);
    if (!bytes) throw LoadFault("file cannot be read");
    fillTextStoreFrom(*bytes);
    return (long long)bytes->size();
}

namespace {

// LINE without its leading and trailing spaces.
std::string_view trimSpaces(std::string_view line) {
    size_t begin = 0, end = line.size();
    while (begin < end && line[begin] == ' ')
        ++begin;
    while (end > begin && line[end - 1] == ' ')
        --end;
    return line.substr(begin, end - begin);
}

// "REM" alone or "REM " and text is a comment; "REMARK" is not.
bool isComment(std::string_view line) {
    return line.size() >= 3 && line.substr(0, 3) == "REM" && (line.size() == 3 || line[3] == ' ');
}

// Gathers into BUFFER the line at the cursor with its CR LF, even when it spans chunks, and
// moves the cursor behind it (behind the last chunk when the text ends first).
void gatherLine(int lastChunk, Cursor& cursor, std::string& buffer) {
    const auto& chunks = textStore.fileChunks;
    buffer.clear();
    bool ended = false;
    while (!ended && cursor.chunk <= lastChunk) {
        const std::string& chunk = chunks[cursor.chunk];
        const size_t from = size_t(cursor.pos - 1);
        const size_t at = from < chunk.size() ? findLineEnd(chunk, from) : std::string::npos;
        if (at != std::string::npos) {
            buffer.append(chunk, from, at + 2 - from);
            cursor.pos = int(at + 3);
        } else {
            if (from < chunk.size()) buffer.append(chunk, from);
            cursor.pos = 1;
            ++cursor.chunk;
        }
        ended = endsWithLineEnd(buffer);
    }
    if (cursor.chunk > lastChunk) cursor.chunk = lastChunk + 1;
    if (ended) buffer.resize(buffer.size() - 2);
}

} // namespace

std::string_view readStatementView(int lastChunk, Cursor& cursor, std::string& buffer) {
    if (cursor.chunk < 1) cursor.chunk = 1;
    if (cursor.pos < 1) cursor.pos = 1;
    const auto& chunks = textStore.fileChunks;
    if (lastChunk > int(chunks.size()) - 1) lastChunk = int(chunks.size()) - 1;
    for (;;) {
        std::string_view line;
        // Most lines end inside the chunk where they start: no copy is needed.
        const std::string* chunk = cursor.chunk <= lastChunk ? &chunks[cursor.chunk] : nullptr;
        const size_t from = size_t(cursor.pos - 1);
        const size_t at =
            chunk && from < chunk->size() ? findLineEnd(*chunk, from) : std::string::npos;
        if (at != std::string::npos) {
            line = trimSpaces(std::string_view(chunk->data() + from, at - from));
            cursor.pos = int(at + 3);
        } else {
            gatherLine(lastChunk, cursor, buffer);
            const std::string_view trimmed = trimSpaces(buffer);
            buffer.erase(0, size_t(trimmed.data() - buffer.data()));
            buffer.resize(trimmed.size());
            line = buffer;
        }
        if (!isComment(line)) return line;
    }
}

Cursor findText(int lastChunk, int firstChunk, int startPos, std::string_view text) {
    if (firstChunk < 1) firstChunk = 1;
    if (startPos < 1) startPos = 1;
    const auto& chunks = textStore.fileChunks;
    if (text.empty()) return {0, 0};
    for (int c = firstChunk; c <= lastChunk && c < int(chunks.size()); ++c) {
        const std::string& chunk = chunks[c];
        size_t from = c == firstChunk ? size_t(startPos - 1) : 0;
        // The first byte by memchr, the rest compared where it stands: the search texts begin
        // with letters that are rare in scene text, so this runs at memchr speed.
        while (from + text.size() <= chunk.size()) {
            const void* hit =
                std::memchr(chunk.data() + from, text[0], chunk.size() - from - text.size() + 1);
            if (!hit) break;
            const size_t at = size_t(static_cast<const char*>(hit) - chunk.data());
            if (std::memcmp(chunk.data() + at + 1, text.data() + 1, text.size() - 1) == 0)
                return {c, int(at) + 1};
            from = at + 1;
        }
    }
    return {0, 0};
}

std::string_view firstField(std::string_view text) {
    const size_t comma = text.find(',');
    return comma == std::string_view::npos ? text : text.substr(0, comma);
}

std::string_view restField(std::string_view text) {
    const size_t comma = text.find(',');
    return comma == std::string_view::npos ? text : text.substr(comma + 1);
}
