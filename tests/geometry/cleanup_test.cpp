// Scene clean-up scans and deleting elements.
#include "geometry/builtin.h"
#include "geometry/cleanup.h"
#include "support/scenefile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Slots = std::vector<int>;

struct Element {
    Slots slots;
    bool plane = false;
};

// A scene of ELEMENTS (names "e1", "e2", ...) over 20 points, STORED elements allocated.
void buildElements(const std::vector<Element>& elements, int stored = 0) {
    resetLoaderState();
    scene.pointCount = 20;
    // The count is raised only while the tables are allocated, since allocateScene sizes them by
    // it; afterwards it drops back to the elements really given.
    scene.elementCount = int16_t(std::max<size_t>(elements.size(), size_t(stored)));
    allocateScene();
    scene.elementCount = int16_t(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const int e = int(i) + 1;
        // Slots are filled from 1, so an empty list gives an element with a count of 0.
        scene.elementPointCount[e] = int16_t(elements[i].slots.size());
        for (size_t j = 0; j < elements[i].slots.size(); ++j)
            elementPoint(e, int(j) + 1) = int16_t(elements[i].slots[j]);
        scene.elementIsPlane[e] = elements[i].plane;
        scene.elementNames[e] = "e" + std::to_string(e);
    }
}

TEST(CleanUp, RepairsPointListsOfSingleElements) {
    struct Case {
        Element in;
        Slots out; // empty: the element is deleted
        bool plane;
    };
    // Each scan moves on one slot after a deletion, so a run is only thinned: 1, 2, 1, 2, 1 loses
    // its first slot, then the second of 2, 1, 2, 1, leaving 2, 2, 1. That new repeat stays
    // because the scan for repeats has already run. Likewise 0 and -3 become point 1 after the
    // scan that shortens 3, 4, 3, or the resulting 1, 2, 1 would shrink too. A plane that does not
    // end on its first point becomes a line.
    const Case cases[] = {
        {{{5, 5, 7}}, {5, 7}, false},
        {{{5, 5, 5, 7}}, {5, 5, 7}, false},
        {{{5, 5, 5, 5, 5}}, {5, 5}, false}, // 5, 5, 5 after the repeats, then 5, 5
        {{{3, 4, 3}}, {4, 3}, false},
        {{{1, 2, 1, 2, 1}}, {2, 2, 1}, false},
        {{{9}}, {}, false},
        {{{}}, {}, false},
        {{{1, 2, 1}, true}, {}, false},
        {{{1, 2, 3, 1}, true}, {1, 2, 3, 1}, true},
        {{{1, 2, 3, 4}, true}, {1, 2, 3, 4}, false},
        {{{0, 2, -3}}, {1, 2, 1}, false},
    };
    for (const Case& c : cases) {
        buildElements({c.in});
        cleanUpScene();
        if (c.out.empty()) {
            EXPECT_EQ(scene.elementCount, 0);
            continue;
        }
        ASSERT_EQ(scene.elementCount, 1);
        EXPECT_EQ(slotsOf(1), c.out);
        EXPECT_EQ(bool(scene.elementIsPlane[1]), c.plane);
        // The slot just past the new end must read 0, whether the list was shortened or not.
        EXPECT_EQ(elementPoint(1, int(c.out.size()) + 1), 0); // freed slots are cleared
    }
}

TEST(CleanUp, DeletedElementsLeaveTheirNamesBehind) {
    // The elements with a single slot, 2 and 4, are deleted, so 3 and 5 move down to places 2 and
    // 3. Slots and plane flag move with them, but place 2 keeps the name "e2" while holding the
    // points of "e3".
    buildElements({{{1, 2}}, {{9}}, {{3, 4}}, {{5}}, {{6, 7, 8, 6}, true}});
    cleanUpScene();
    ASSERT_EQ(scene.elementCount, 3);
    EXPECT_EQ(slotsOf(2), (Slots{3, 4}));
    EXPECT_EQ(slotsOf(3), (Slots{6, 7, 8, 6}));
    EXPECT_TRUE(scene.elementIsPlane[3]);
    EXPECT_EQ(scene.elementNames[2], "e2");
    EXPECT_EQ(scene.elementPointCount[4], 0);
}

TEST(DeleteElement, MovesEveryStoredElementAboveDown) {
    // Elements 1..3 counted, 4 stored beyond the count.
    buildElements({{{1, 2}}, {{3, 4, 5}}, {{6, 7}}, {{8, 9}}});
    // Lowering the count leaves element 4 in the tables, where a deletion must still move it: it
    // ends up at place 3 although only 2 elements are counted.
    scene.elementCount = 3;
    deleteElements(2, 1);
    EXPECT_EQ(scene.elementCount, 2);
    EXPECT_EQ(slotsOf(2), (Slots{6, 7}));
    // The deleted element had three slots and its successor has two, so the third must be cleared.
    EXPECT_EQ(elementPoint(2, 3), 0);
    EXPECT_EQ(slotsOf(3), (Slots{8, 9}));
    EXPECT_EQ(scene.elementPointCount[4], 0);
    // Four more deletions follow with only 2 elements counted, the first of them beyond the count;
    // the count stops at 0 instead of turning negative.
    deleteElements(3, 1);
    deleteElements(1, 1);
    deleteElements(1, 1);
    deleteElements(1, 1);
    EXPECT_EQ(scene.elementCount, 0);
}

TEST(CleanUp, BuiltInObjectPassesUnchanged) {
    resetLoaderState();
    buildDefaultObject();
    // The copy lets the whole slot table be compared, unused slots included.
    const Scene before = scene;
    cleanUpScene();
    EXPECT_EQ(scene.elementCount, 22);
    EXPECT_EQ(scene.elementPoints, before.elementPoints);
    EXPECT_EQ(scene.elementPointCount, before.elementPointCount);
}

} // namespace
