// The text store, the statement reader and the field and number rules.
#include "scene/loadfault.h"
#include "scene/numbers.h"
#include "scene/textstore.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The next statement line as a copy.
void readStatement(int lastChunk, Cursor& cursor, std::string& line) {
    // The returned view can refer to this buffer, so the line is copied out before the buffer goes
    // out of scope.
    std::string buffer;
    line = std::string(readStatementView(lastChunk, cursor, buffer));
}

// Every statement line of the store, read until the cursor passes the last chunk.
std::vector<std::string> statements(std::string_view text) {
    fillTextStoreFrom(text);
    std::vector<std::string> lines;
    Cursor cursor;
    std::string line;
    // The test comes after the read because reading the last line is what moves the cursor past
    // the last chunk; testing first would lose that line. A text that ends in CR LF gives one more
    // line, "\r", from the carriage return added to the store.
    do {
        readStatement(textStore.chunkCount, cursor, line);
        lines.push_back(line);
    } while (cursor.chunk <= textStore.chunkCount);
    return lines;
}

TEST(NumberReader, ReadsTheLeadingNumberOfAField) {
    struct Case {
        const char* text;
        double value;
    };
    // The rules behind the rows: leading blanks are skipped but a tab ends the number at once, D
    // works as an exponent letter like E, and an exponent letter without digits is ignored.
    // Reading stops at the first character that does not fit, no digits give 0, and a value too
    // small for a double gives 0 without a fault.
    const Case cases[] = {
        {" -1.5e2xyz", -150},
        {"x5", 0},
        {"", 0},
        {"1,5", 1},
        {"12abc", 12},
        {"+7", 7},
        {"-", 0},
        {"+", 0},
        {".5", 0.5},
        {"5.", 5},
        {"5.e3", 5000},
        {"-.25", -0.25},
        {".", 0},
        {".e3", 0},
        {"1e", 1},
        {"1e+", 1},
        {"2E-2", 0.02},
        {"1.5D3", 1500},
        {"1.5d-1", 0.15},
        {"3d", 3},
        {"  \t4", 0},
        {"4 2", 4},
        {"0.1", 0.1},
        {"1e-400", 0},
        {"123456789012345678", 123456789012345678.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readNumber(c.text), c.value) << c.text;
    // The sign is tested by itself because -0 and 0 compare as equal.
    EXPECT_TRUE(std::signbit(readNumber("-0")));
}

TEST(NumberReader, RoundsCorrectly) {
    // Cases where a digit-by-digit accumulation would be off by one unit in the last place.
    EXPECT_EQ(readNumber("9007199254740993"), 9007199254740992.0);
    EXPECT_EQ(readNumber("0.1e1"), 1.0);
    // 42 digits with exponent 267 make 1.797...e308, the largest double. A long run of digits this
    // close to the limit must not be taken for an overflow.
    EXPECT_EQ(readNumber("179769313486231570814527423731704356798070e267"), 1.7976931348623157e308);
    EXPECT_EQ(readNumber("4.9e-324"), 4.9e-324);
}

TEST(NumberReader, ValueTooLargeForADoubleIsAFault) {
    // The last text is 1.7976931348623159e308, only just too large, and shows that the value
    // decides and not the size of the written exponent.
    for (const char* text : {"1e309", "-1e400", "1D999999999999", "17976931348623159e292"})
        EXPECT_THROW(readNumber(text), LoadFault) << text;
}

TEST(IntegerRule, TruncatesAndKeepsTheLow16Bits) {
    struct Case {
        double value;
        short integer;
    };
    // The fraction is cut off first, then the low 16 bits are read as a signed number: 40000 -
    // 65536 = -25536. 2147483647.9 becomes 2147483647, whose low 16 bits are all ones, which is
    // -1.
    const Case cases[] = {{2.9, 2}, {-2.9, -2},      {40000, -25536},    {65536, 0},
                          {-1, -1}, {32768, -32768}, {2147483647.9, -1}, {-2147483648.5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(toInteger(c.value), c.integer) << c.value;
    // The 32-bit limit applies after the fraction is cut off: -2147483648.5 above still passes,
    // while a whole number one step outside the range is a fault.
    EXPECT_THROW(toInteger(2147483648.0), LoadFault);
    EXPECT_THROW(toInteger(-2147483649.0), LoadFault);
    EXPECT_THROW(readInteger("1e10"), LoadFault);
}

TEST(FieldRule, RestOfATextWithoutCommaIsTheTextItself) {
    EXPECT_EQ(firstField("a,b"), "a");
    EXPECT_EQ(restField("a,b"), "b");
    EXPECT_EQ(firstField("abc"), "abc");
    // A loop that takes fields one after another thus keeps getting the last field once the commas
    // run out. This fits the line element with too few references, which repeats its last one.
    EXPECT_EQ(restField("abc"), "abc");
    EXPECT_EQ(restField("a,"), "");
    // Blanks around a field are kept; only whole statement lines are trimmed.
    EXPECT_EQ(firstField(" a ,b"), " a ");
}

TEST(TextStore, SmallFileIsOneChunkWithACarriageReturnAppended) {
    const std::string text(chunkPieceSize, 'x');
    fillTextStoreFrom(text);
    EXPECT_EQ(textStore.chunkCount, 1);
    EXPECT_EQ(textStore.fileChunks[1], text + "\r");
    // Chunks are numbered from 1 and slot 0 stays empty, which lets findText return chunk 0 for
    // "not found".
    EXPECT_TRUE(textStore.fileChunks[0].empty());
}

TEST(TextStore, LargeFileIsHeldInPiecesAndAClosingChunk) {
    fillTextStoreFrom(std::string(chunkPieceSize + 1, 'x'));
    // One byte over the piece size makes two pieces, and the added carriage return gets a chunk of
    // its own.
    ASSERT_EQ(textStore.chunkCount, 3);
    EXPECT_EQ(textStore.fileChunks[1].size(), size_t(chunkPieceSize));
    EXPECT_EQ(textStore.fileChunks[2], "x");
    EXPECT_EQ(textStore.fileChunks[3], "\r");
}

TEST(TextStore, LineEndRepairMovesTheRestOfALineIntoTheEarlierPiece) {
    // Piece 1 ends inside "tail", a split CR LF ends piece 2.
    std::string text = std::string(chunkPieceSize - 6, 'a') + "\r\nhead" + "tail\r\nnext\r\n";
    // The filler is sized so that the CR is the last byte of piece 2 and its LF the first byte of
    // piece 3, the split that the repair has to join.
    text += std::string(2 * chunkPieceSize - text.size() - 1, 'b') + "\r" + "\nlast\r\nz";
    fillTextStoreFrom(text);
    ASSERT_EQ(textStore.chunkCount, 4);
    const auto& c = textStore.fileChunks;
    EXPECT_TRUE(c[1].ends_with("\r\nheadtail\r\n"));
    EXPECT_TRUE(c[2].starts_with("next\r\n"));
    // The CR stays with piece 2; the line up to the next CR LF follows it.
    EXPECT_TRUE(c[2].ends_with("b\r\nlast\r\n"));
    EXPECT_EQ(c[3], "z");
    // The repair only moves bytes between neighbouring pieces: joined together, the chunks are
    // still the file plus the added carriage return.
    EXPECT_EQ(c[1] + c[2] + c[3] + c[4], text + "\r");
}

TEST(TextStore, FileLargerThan499PiecesIsAFault) {
    EXPECT_THROW(fillTextStoreFrom(std::string(14970001, '\n')), LoadFault);
    EXPECT_NO_THROW(fillTextStoreFrom(std::string(14970000, '\n')));
    // 499 full pieces of 30000 bytes and the closing chunk make 500, the largest count that loads.
    EXPECT_EQ(textStore.chunkCount, 500);
}

TEST(TextStore, MissingFileIsAFault) {
    TempDir dir;
    EXPECT_THROW(fillTextStore(dir.path + "/none.qzl"), LoadFault);
    // The result is the size of the file, 3 bytes, without the carriage return added to the store.
    EXPECT_EQ(fillTextStore(dir.write("a.qzl", "abc")), 3);
    EXPECT_EQ(textStore.fileChunks[1], "abc\r");
}

TEST(StatementReader, TrimsSpacesAndSkipsComments) {
    // Only "REM" in capitals, alone or followed by a blank, marks a comment, so "rem x" and
    // "REMARK" come through. Blanks are trimmed at both ends, but the tab stays.
    const auto lines = statements("  a b  \r\n   REM a comment\r\nREM\r\nrem x\r\nREMARK\r\n"
                                  "\tt \r\nREM x\r\nlast");
    const std::vector<std::string> expected = {"a b", "rem x", "REMARK", "\tt", "last\r"};
    EXPECT_EQ(lines, expected);
}

TEST(StatementReader, LastLineWithoutLineEndKeepsTheAppendedCarriageReturn) {
    fillTextStoreFrom("a\r\nb");
    Cursor cursor{0, 0};
    std::string line;
    readStatement(1, cursor, line);
    EXPECT_EQ(line, "a");
    EXPECT_EQ(cursor.chunk, 1);
    // Positions count from 1: "a", CR and LF take 1 to 3, so the next line starts at 4.
    EXPECT_EQ(cursor.pos, 4);
    readStatement(1, cursor, line);
    EXPECT_EQ(line, "b\r");
    EXPECT_EQ(cursor.chunk, 2);
    // Reading past the end is allowed: it gives an empty line and leaves the cursor where it was.
    readStatement(1, cursor, line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(cursor.chunk, 2);
}

TEST(StatementReader, LineRunsAcrossPiecesWhenLongerThanAPiece) {
    const std::string longLine(chunkPieceSize + 10, 'q');
    const auto lines = statements("x\r\n" + longLine + "\r\ny\r\n");
    const std::vector<std::string> expected = {"x", longLine, "y", "\r"};
    EXPECT_EQ(lines, expected);
}

TEST(FindText, FindsWithinOneChunkOnly) {
    // "MARK" is split by the piece boundary inside a line longer than a piece.
    std::string text(chunkPieceSize - 2, 'a');
    text += "MARK" + std::string(10, 'a') + "MARK" + std::string(chunkPieceSize, 'a') + "\r\n";
    fillTextStoreFrom(text);
    const Cursor found = findText(textStore.chunkCount, 0, 0, "MARK");
    // Piece 1 ends in "MA" and piece 2 begins with "RK", so the first MARK is missed. The 2 bytes
    // of "RK" and ten letters put the second one at position 13.
    EXPECT_EQ(found.chunk, 2);
    EXPECT_EQ(found.pos, 13);
    EXPECT_EQ(findText(textStore.chunkCount, 2, 14, "MARK").chunk, 0);
    fillTextStoreFrom("abcabc");
    EXPECT_EQ(findText(1, 1, 2, "abc").pos, 4);
    // Position 0 searches from the start of the chunk, just as 1 would.
    EXPECT_EQ(findText(1, 1, 0, "abc").pos, 1);
}

} // namespace
