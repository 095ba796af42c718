// Scene clean-up at the end of a load, and deleting elements.
#pragma once

// Seven scans over elements 1..elementCount: repeated points and back-and-forth points are
// removed from the point lists; elements with one point, lines with fewer than two and
// planes with fewer than four slots are deleted; open planes become lines; references below
// 1 become 1. Points and names are not touched.
void cleanUpScene();

// Removes COUNT elements at K, as if element K were removed COUNT times, in one pass over the
// table: every stored element above them moves down (slots beyond its point count cleared),
// the places left at the top are cleared, elementCount drops by COUNT (not below 0). Names
// stay where they are. K below 1 is a fault.
void deleteElements(int k, int count);
