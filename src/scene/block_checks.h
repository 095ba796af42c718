// Findings on point, line and plane blocks, for a listening tool (scene/findings.h). Each
// reports only; the block readers do what they always do.
#pragma once

#include <string>
#include <string_view>

enum class BlockKind { points, lines, planes };

// The count of a block header's count field, read without the number reader's own findings
// (checkBlockHeader says what is wrong with a header in its own words).
short readBlockCount(std::string_view field);

// A header without a count, with a count that is not a number, below 0 or past 16 bits, or
// with a point type the reader does not know.
void checkBlockHeader(std::string_view header, BlockKind kind);

// The line read as the block's closing line is not its end line: the count and the lines
// do not match. HEADERLINE is the header's line number.
void checkClosingLine(int headerLine, std::string_view closing, BlockKind kind);

// A point reference FIELD that gave POINT, outside 1..pointCount.
void reportReference(std::string_view field, short point);

// An element of COUNT points, too long for the tables: it keeps its first two.
void reportLongElement(int count, bool plane);

// A label name ("[TEXT/...") without its "]", or with colour components that are no numbers
// or lie outside 0..255; a name that starts with the prefix in other letter case.
void checkPointName(const std::string& name);
