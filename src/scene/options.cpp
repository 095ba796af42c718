// Taking the OPTIONS block of a scene file out for the movie playback.
#include "scene/options.h"

#include "records/keyframes.h"
#include "records/settings.h"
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

} // namespace

void extractOptions() {
    const Cursor start = findText(textStore.chunkCount, 1, 1, blockStart);
    if (start.chunk == 0) {
        keyframes.optionLineCount = 0;
        return;
    }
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
}
