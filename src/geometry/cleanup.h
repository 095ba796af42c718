// Scene clean-up at the end of a load, and deleting elements.
#pragma once

// Seven scans over elements 1..elementCount: repeated points and back-and-forth points are
// removed from the point lists; elements with one point, lines with fewer than two and
// planes with fewer than four slots are deleted; open planes become lines; references below
// 1 become 1. Points and names are not touched.
void cleanUpScene();

// Removes element K: every stored element above it moves down one place (slots beyond its
// point count cleared), the top place is cleared, elementCount drops by 1 (not below 0).
// Names stay where they are.
void deleteElement(int k);

// deleteElement(K) applied COUNT times, in one pass over the table. K below 1 is a fault.
void deleteElements(int k, int count);
