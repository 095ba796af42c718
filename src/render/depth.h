// Back-to-front ordering of the elements: depth keys and their sort.
#pragma once

#include "records/model.h"

#include <cstdint>
#include <vector>

// The element on row K of scene.depthOrder.
inline int depthElement(int k) {
    return scene.depthOrder[size_t(2 * k + 1)];
}

// Fills rows 1..elementCount of scene.depthOrder with (key, e): the key is trunc(average
// depth of e's point list * 100), every entry of the list counted, clamped to the signed
// 32-bit range; an element without points and a key that is not a number get 0.
// Reads pointDepth, so every point must have been projected this frame.
void buildSortKeys();

// The rows first..last of buildSortKeys (clipped to 1..elementCount), for threads that share
// the work by ranges.
void buildSortKeyRange(int first, int last);

// Sorts rows l..r of scene.depthOrder by key, ascending, moving both columns together, into
// exactly the order the pivot-at-a-scan-end quicksort gives (p = l, i = l, j = r; while
// i != j: if key(j) <= key(i) exchange rows i and j and move p to the other end; then step
// j down if p = i, else i up; recurse left part first, then right). Ranges with l >= r are
// left alone, and so are rows the table does not have. Uses an explicit stack, settles ranges
// of a few rows by a table of their orders for every pattern of ties, finds each
// partition's exchanges from bit masks of 64 keys at a time, and asks a lazily kept min/max
// tree of the keys across long stretches without exchanges, so that ordered inputs cost
// O(n log n) steps, not O(n^2). Allocates only when a larger table than any before is sorted.
void sortRange(int l, int r);

// The first step of sortRange(l, r), for threads that sort the parts at once: partitions rows
// l..r as sortRange does first and returns the row where the pivot lands, which is final.
// Sorting l..k-1 and k+1..r afterwards (with sortRange, or again by parts), in any order and
// on any thread, then gives exactly the order of sortRange(l, r). Returns l and moves nothing
// when l >= r or l < 1. CONTINUING tells that l..r is a part this thread's last partitionRange
// call left, that no thread has written since: its min/max tree is then kept, not built anew.
int partitionRange(int l, int r, bool continuing = false);
