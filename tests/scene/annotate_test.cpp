// Block header annotation: the counts written into the text store.
#include "support/scenefile.h"

#include <gtest/gtest.h>

namespace {

std::string annotated(const std::string& text) {
    fillTextStoreFrom(text);
    annotateBlockHeaders(textStore.chunkCount);
    return textStore.fileChunks[1];
}

TEST(Annotation, WritesTheLineCountIntoHeadersWithoutOne) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {qzl({"BEGINPLOT", "a", "b", "c", "ENDPLOT"}),
         qzl({"BEGINPLOT,3,STANDARD", "a", "b", "c", "ENDPLOT"})},
        // Empty and comment lines do not count.
        {qzl({"BEGINLINE", "a", "b", "", "REM x", "c", "ENDLINE"}),
         qzl({"BEGINLINE,3", "a", "b", "", "REM x", "c", "ENDLINE"})},
        {qzl({"BEGINPLOT,ASTRO", "1", "2", "3", "4", "5", "ENDPLOT"}),
         qzl({"BEGINPLOT,5,ASTRO", "1", "2", "3", "4", "5", "ENDPLOT"})},
        {qzl({"BEGINPLOT,SPHERE,x", "ENDPLOT"}), qzl({"BEGINPLOT,0,SPHERE,x", "ENDPLOT"})},
        {qzl({"BEGINPLANE", "p", "ENDPLANE"}), qzl({"BEGINPLANE,1", "p", "ENDPLANE"})},
        // A blank after the keyword hides the header; counted headers stay as they are.
        {qzl({"BEGINPLANE ", "p", "ENDPLANE"}), qzl({"BEGINPLANE ", "p", "ENDPLANE"})},
        {qzl({"BEGINLINE,7", "a", "ENDLINE"}), qzl({"BEGINLINE,7", "a", "ENDLINE"})},
        // Both blocks in one sweep, in file order; an end line is known by its beginning.
        {qzl({"BEGINLINE", "a", "ENDLINE", "BEGINLINE", "b", "c", "ENDLINEX"}),
         qzl({"BEGINLINE,1", "a", "ENDLINE", "BEGINLINE,2", "b", "c", "ENDLINEX"})},
        // The first end line closes the block, whatever lies between.
        {qzl({"BEGINPLOT", "BEGINLINE", "x", "ENDPLOT", "ENDLINE"}),
         qzl({"BEGINPLOT,2,STANDARD", "BEGINLINE,2", "x", "ENDPLOT", "ENDLINE"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(annotated(c.text), c.expected + "\r") << c.text;
}

TEST(Annotation, BlockWithoutEndLineStopsAtTheEndOfTheText) {
    // The unterminated rest after the last CR LF is not counted.
    EXPECT_EQ(annotated(qzl({"BEGINLINE", "a", "b"}) + "c"),
              qzl({"BEGINLINE,2", "a", "b"}) + "c\r");
}

TEST(Annotation, HeadersInLaterPiecesOfALargeFile) {
    std::string text = qzl({"REM " + std::string(chunkPieceSize, 'x')});
    text += qzl({"BEGINPLOT", "a", "ENDPLOT"});
    fillTextStoreFrom(text);
    annotateBlockHeaders(textStore.chunkCount);
    EXPECT_EQ(textStore.fileChunks[2], qzl({"BEGINPLOT,1,STANDARD", "a", "ENDPLOT"}));
}

} // namespace
