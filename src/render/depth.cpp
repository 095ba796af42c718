// Depth keys and the exact-order quicksort of the depth table.
//
// The sort must reproduce, tie for tie, a quicksort whose pivot always sits at one of its two
// scan positions. Done literally, that sort is quadratic on ordered keys: each partition scans
// its whole range but exchanges almost nothing. The exchanges themselves are cheap (a
// partition exchanges at most about twice the size of its smaller part, so all partitions
// together exchange O(n log n) times); the waste is in the comparisons that exchange
// nothing. So the partition below compares literally for a short stretch and then asks a
// min/max tree over blocks of eight rows for the next row that would exchange. It performs
// exactly the exchanges of the literal loop in the same order, so the result is the same.
//
// The tree is built only when a long stretch first occurs, and is told of exchanges lazily:
// an exchange marks the two blocks dirty, and the tree is brought up to date before it is
// asked. Only tree nodes that lie wholly inside the range being partitioned are ever
// consulted; rows of finished ranges (small ranges are sorted without marking anything)
// are never asked about again.
#include "render/depth.h"

#include "scene/model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---- Keys -----------------------------------------------------------------------------------

int32_t elementKey(int e) {
    const int count = std::min<int>(scene.elementPointCount[e], scene.slotStride - 1);
    if (count <= 0) return 0;
    double sum = 0;
    for (int k = 1; k <= count; ++k) {
        const int point = elementPoint(e, k);
        if (point >= 0 && point < storedPoints()) sum += scene.pointDepth[point];
    }
    const double x = sum / scene.elementPointCount[e] * 100;
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483649.0) return INT32_MIN;
    return int32_t(x); // truncates toward zero
}

// ---- Sort scratch ---------------------------------------------------------------------------

constexpr int blockShift = 3;  // eight rows per tree leaf
constexpr int scanBudget = 24; // literal comparisons before the tree is asked, plus
constexpr int dirtyCost = 8;   // this many more for each block the tree must first update
constexpr int smallRange = 64; // ranges of at most this many rows never use the tree

// Owned by sortRange; valid during one call. Grows, never shrinks, so that sorting a table
// no larger than before allocates nothing.
struct SortScratch {
    int32_t* rows = nullptr; // the table: key of row k at rows[2k], element at rows[2k + 1]
    int first = 0, last = 0; // rows the tree covers
    int blocks = 0;          // blocks 0..blocks-1 of eight rows
    int leaves = 0;          // a power of two >= blocks; leaf of block b is node leaves + b
    int levels = 0;          // log2(leaves)
    bool built = false;
    std::vector<int32_t> low, high; // min and max key of each node, nodes 1..2*leaves-1
    std::vector<int32_t> dirty;     // blocks exchanged into since the last update
    std::vector<uint8_t> isDirty;
    int dirtyCount = 0;
    std::vector<int> stack; // pending right parts, l and r
};

SortScratch sorter;

inline int32_t key(int row) {
    return sorter.rows[2 * row];
}

// Recomputes the leaf of block b from the rows it holds inside first..last.
void computeLeaf(int b) {
    const int from = std::max(sorter.first, b << blockShift);
    const int to = std::min(sorter.last, (b << blockShift) + (1 << blockShift) - 1);
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int row = from; row <= to; ++row) {
        lo = std::min(lo, key(row));
        hi = std::max(hi, key(row));
    }
    sorter.low[sorter.leaves + b] = lo;
    sorter.high[sorter.leaves + b] = hi;
}

inline void computeNode(int node) {
    sorter.low[node] = std::min(sorter.low[2 * node], sorter.low[2 * node + 1]);
    sorter.high[node] = std::max(sorter.high[2 * node], sorter.high[2 * node + 1]);
}

void buildTree() {
    for (int node = sorter.leaves; node < 2 * sorter.leaves; ++node)
        sorter.low[node] = INT32_MAX, sorter.high[node] = INT32_MIN;
    for (int b = sorter.first >> blockShift; b < sorter.blocks; ++b)
        computeLeaf(b);
    for (int node = sorter.leaves - 1; node >= 1; --node)
        computeNode(node);
    for (int k = 0; k < sorter.dirtyCount; ++k)
        sorter.isDirty[sorter.dirty[k]] = 0;
    sorter.dirtyCount = 0;
    sorter.built = true;
}

// Brings the tree up to date with the rows (builds it on first use).
void updateTree() {
    if (!sorter.built || sorter.dirtyCount * sorter.levels > sorter.blocks) {
        buildTree();
        return;
    }
    for (int k = 0; k < sorter.dirtyCount; ++k) {
        const int b = sorter.dirty[k];
        sorter.isDirty[b] = 0;
        computeLeaf(b);
        for (int node = (sorter.leaves + b) >> 1; node >= 1; node >>= 1) {
            const int32_t lo = sorter.low[node], hi = sorter.high[node];
            computeNode(node);
            if (sorter.low[node] == lo && sorter.high[node] == hi) break;
        }
    }
    sorter.dirtyCount = 0;
}

inline void markBlock(int b) {
    if (sorter.isDirty[b]) return;
    sorter.isDirty[b] = 1;
    sorter.dirty[sorter.dirtyCount++] = b;
}

inline void exchange(int a, int b) {
    uint64_t ra, rb;
    std::memcpy(&ra, sorter.rows + 2 * a, 8);
    std::memcpy(&rb, sorter.rows + 2 * b, 8);
    std::memcpy(sorter.rows + 2 * a, &rb, 8);
    std::memcpy(sorter.rows + 2 * b, &ra, 8);
}

// An exchange inside a range that may ask the tree later.
inline void exchangeTracked(int a, int b) {
    exchange(a, b);
    if (!sorter.built || (a >> blockShift) == (b >> blockShift)) return;
    markBlock(a >> blockShift);
    markBlock(b >> blockShift);
}

// ---- Tree searches (blocks x..y, every one wholly inside the range being partitioned) ------

// Descends from NODE to its last (rightmost) leaf whose min is <= v; the node's min is <= v.
int descendLast(int node, int32_t v) {
    while (node < sorter.leaves)
        node = sorter.low[2 * node + 1] <= v ? 2 * node + 1 : 2 * node;
    return node - sorter.leaves;
}

int descendFirst(int node, int32_t v) {
    while (node < sorter.leaves)
        node = sorter.high[2 * node] >= v ? 2 * node : 2 * node + 1;
    return node - sorter.leaves;
}

// The last block in x..y holding a key <= v, or -1.
int lastBlockAtMost(int x, int y, int32_t v) {
    int lo = x + sorter.leaves, hi = y + sorter.leaves + 1;
    int leftNodes[32], count = 0;
    for (; lo < hi; lo >>= 1, hi >>= 1) {
        if (lo & 1) leftNodes[count++] = lo++;
        if (hi & 1)
            if (sorter.low[--hi] <= v) return descendLast(hi, v);
    }
    while (count > 0)
        if (sorter.low[leftNodes[--count]] <= v) return descendLast(leftNodes[count], v);
    return -1;
}

// The first block in x..y holding a key >= v, or -1.
int firstBlockAtLeast(int x, int y, int32_t v) {
    int lo = x + sorter.leaves, hi = y + sorter.leaves + 1;
    int rightNodes[32], count = 0;
    for (; lo < hi; lo >>= 1, hi >>= 1) {
        if (lo & 1) {
            if (sorter.high[lo] >= v) return descendFirst(lo, v);
            ++lo;
        }
        if (hi & 1) rightNodes[count++] = --hi;
    }
    while (count > 0)
        if (sorter.high[rightNodes[--count]] >= v) return descendFirst(rightNodes[count], v);
    return -1;
}

// The last row in a..b with key <= v, or a - 1.
int findLastAtMost(int a, int b, int32_t v) {
    const int blockA = a >> blockShift, blockB = b >> blockShift;
    const int stop = std::max(a, blockB << blockShift);
    for (int row = b; row >= stop; --row)
        if (key(row) <= v) return row;
    if (blockA == blockB) return a - 1;
    if (blockB - 1 > blockA) {
        updateTree();
        const int found = lastBlockAtMost(blockA + 1, blockB - 1, v);
        if (found >= 0)
            for (int row = (found << blockShift) + (1 << blockShift) - 1;; --row)
                if (key(row) <= v) return row;
    }
    for (int row = (blockA << blockShift) + (1 << blockShift) - 1; row >= a; --row)
        if (key(row) <= v) return row;
    return a - 1;
}

// The first row in a..b with key >= v, or b + 1.
int findFirstAtLeast(int a, int b, int32_t v) {
    const int blockA = a >> blockShift, blockB = b >> blockShift;
    const int stop = std::min(b, (blockA << blockShift) + (1 << blockShift) - 1);
    for (int row = a; row <= stop; ++row)
        if (key(row) >= v) return row;
    if (blockA == blockB) return b + 1;
    if (blockB - 1 > blockA) {
        updateTree();
        const int found = firstBlockAtLeast(blockA + 1, blockB - 1, v);
        if (found >= 0)
            for (int row = found << blockShift;; ++row)
                if (key(row) >= v) return row;
    }
    for (int row = blockB << blockShift; row <= b; ++row)
        if (key(row) >= v) return row;
    return b + 1;
}

// ---- Partitions -----------------------------------------------------------------------------

// The literal partition of rows l..r; returns the pivot's final row.
int partitionLiteral(int l, int r) {
    int p = l, i = l, j = r;
    while (i != j) {
        if (key(j) <= key(i)) {
            exchange(i, j);
            p = i + j - p;
        }
        if (p == i)
            --j;
        else
            ++i;
    }
    return i;
}

// The same partition, with long stretches of non-exchanging comparisons skipped through the
// tree. While the pivot is at i, j steps down to the next key <= pivot; while it is at j, i
// steps up to the next key >= pivot.
int partitionSkipping(int l, int r) {
    const int32_t v = key(l);
    int i = l, j = r;
    for (;;) {
        int q = j, budget = scanBudget + dirtyCost * sorter.dirtyCount;
        while (q > i && key(q) > v) {
            --q;
            if (--budget == 0) {
                if (q > i) q = findLastAtMost(i + 1, q, v);
                break;
            }
        }
        if (q == i) return i;
        exchangeTracked(i, q);
        j = q;
        if (++i == j) return j;

        q = i, budget = scanBudget + dirtyCost * sorter.dirtyCount;
        while (q < j && key(q) < v) {
            ++q;
            if (--budget == 0) {
                if (q < j) q = findFirstAtLeast(q, j - 1, v);
                break;
            }
        }
        if (q == j) return j;
        exchangeTracked(q, j);
        i = q;
        if (--j == i) return i;
    }
}

void prepareSorter(int l, int r) {
    sorter.rows = scene.depthOrder.data();
    sorter.first = l, sorter.last = r;
    sorter.blocks = (r >> blockShift) + 1;
    sorter.leaves = 1, sorter.levels = 0;
    while (sorter.leaves < sorter.blocks)
        sorter.leaves *= 2, ++sorter.levels;
    if (int(sorter.low.size()) < 2 * sorter.leaves) {
        sorter.low.resize(2 * sorter.leaves);
        sorter.high.resize(2 * sorter.leaves);
    }
    if (int(sorter.isDirty.size()) < sorter.blocks) {
        sorter.isDirty.resize(sorter.blocks, 0);
        sorter.dirty.resize(sorter.blocks);
    }
    if (int(sorter.stack.size()) < r - l + 3) sorter.stack.resize(r - l + 3);
    for (int k = 0; k < sorter.dirtyCount; ++k)
        sorter.isDirty[sorter.dirty[k]] = 0;
    sorter.dirtyCount = 0;
    sorter.built = false;
}

} // namespace

void buildSortKeys() {
    for (int e = 1; e <= scene.elementCount; ++e) {
        scene.depthOrder[2 * e] = elementKey(e);
        scene.depthOrder[2 * e + 1] = e;
    }
}

void sortRange(int l, int r) {
    if (l >= r) return;
    prepareSorter(l, r);
    int* stack = sorter.stack.data();
    int top = 0;
    // Pending right parts are disjoint and hold at least two rows each, so the stack never
    // holds more than r - l + 1 entries.
    for (;;) {
        if (l < r) {
            const int k = r - l < smallRange ? partitionLiteral(l, r) : partitionSkipping(l, r);
            const bool left = k - 1 > l, right = k + 1 < r;
            if (left && right) {
                stack[top++] = k + 1;
                stack[top++] = r;
            }
            if (left) {
                r = k - 1;
                continue;
            }
            if (right) {
                l = k + 1;
                continue;
            }
        }
        if (top == 0) return;
        r = stack[--top];
        l = stack[--top];
    }
}
