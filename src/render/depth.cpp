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
// The tree is built, over the range under way, only once the stretches read without an
// exchange have cost about as much as building it; it is told of exchanges lazily: an
// exchange marks the two blocks dirty, and the tree is brought up to date before it is
// asked, or dropped once rebuilding would be cheaper. Only tree nodes that lie wholly inside the
// range being partitioned are ever consulted; rows of finished ranges (small ranges are sorted
// without marking anything) are never asked about again.
#include "render/depth.h"

#include "raster/processor.h"
#include "records/model.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QZ_DEPTH_AVX2 1
#endif
// The ThreadSanitizer's runtime is not ready when the resolver that picks a function's clone
// runs, as the program is loaded; such a build makes one plain copy.
#if defined(__SANITIZE_THREAD__)
#define QZ_DEPTH_ONE_COPY 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QZ_DEPTH_ONE_COPY 1
#endif
#endif
#if defined(QZ_DEPTH_AVX2)
// A helper compiled into each caller, and a caller built both for AVX2 and without it.
#define QZ_DEPTH_INLINE inline __attribute__((always_inline))
#if defined(QZ_DEPTH_ONE_COPY)
#define QZ_DEPTH_CLONES
#else
#define QZ_DEPTH_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#else
#define QZ_DEPTH_INLINE inline
#define QZ_DEPTH_CLONES
#endif

namespace {

// ---- Keys -----------------------------------------------------------------------------------

int32_t elementKey(int e) {
    const int count = usedSlots(e);
    if (count <= 0) return 0;
    // The element's slots and the depths read through plain addresses, and a point tested
    // against both ends by one unsigned comparison: fewer instructions per point, in a loop
    // bound by them. The sum still adds the entries in their order.
    const int16_t* points = &scene.elementPoints[scene.elementSlots[e].start];
    const double* depth = scene.pointDepth.data();
    const unsigned stored = unsigned(storedPoints());
    double sum = 0;
    for (int k = 1; k <= count; ++k) {
        const int point = points[k];
        if (unsigned(point) < stored) sum += depth[point];
    }
    const double x = sum / scene.elementPointCount[e] * 100;
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483649.0) return INT32_MIN;
    return int32_t(x); // truncates toward zero
}

// ---- Sort scratch ---------------------------------------------------------------------------

constexpr int blockShift = 3; // eight rows per tree leaf
// Ranges of at most this many rows never use the tree and take the partition from one pair
// of masks (partitionMasked); measured on the torus tumble (sweepSort), 64 and 32 sort alike.
constexpr int smallRange = 64;

// Owned by sortRange; valid during one call. Grows, never shrinks, so that sorting a table
// no larger than before allocates nothing. One per thread: parts of one table are sorted on
// several threads at once.
struct SortScratch {
    int32_t* rows = nullptr; // the table: key of row k at rows[2k], element at rows[2k + 1]
    int first = 0, last = 0; // rows of the call under way
    int blocks = 0;          // blocks 0..blocks-1 of eight rows
    int leaves = 0;          // a power of two >= blocks; leaf of block b is node leaves + b
    int levels = 0;          // log2(leaves)
    int rangeFirst = 0, rangeLast = 0; // rows of the partition under way
    int treeFirst = 0, treeLast = 0;   // rows the tree was built for
    bool built = false;  // the tree holds for ranges inside treeFirst..treeLast, given `dirty`
    int rangeBlocks = 0; // blocks of rangeFirst..rangeLast
    long long waste = 0; // rows scans read past scanRows without a stop since the last build
    int32_t *low = nullptr, *high = nullptr; // min and max key of nodes 1..2*leaves-1
    int32_t* dirty = nullptr;                // blocks exchanged into since the last update
    uint8_t* isDirty = nullptr;
    int dirtyCount = 0;
    int* stack = nullptr; // pending right parts, l and r
};

// The tables SortScratch points into.
struct SortStorage {
    std::vector<int32_t> low, high, dirty;
    std::vector<uint8_t> isDirty;
    std::vector<int> stack;
};

// The scratch holds only numbers and pointers, so that it needs no construction at run time
// and reaching it costs no check of whether this thread has made it yet (sweepSort 4 % faster
// than with the tables inside); the tables it points into are made by prepareSorter.
thread_local SortScratch sorter;
thread_local SortStorage sortStorage;

inline int32_t key(int row) {
    return sorter.rows[2 * row];
}

// Recomputes the leaf of block b from the rows it holds inside treeFirst..treeLast and the
// call's rows: a part this thread's last partition left to others may lie inside the tree's
// rows, and its rows are theirs now.
void computeLeaf(int b) {
    const int from = std::max({sorter.treeFirst, sorter.first, b << blockShift});
    const int to =
        std::min({sorter.treeLast, sorter.last, (b << blockShift) + (1 << blockShift) - 1});
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int row = from; row <= to; ++row) {
        lo = std::min(lo, key(row));
        hi = std::max(hi, key(row));
    }
    sorter.low[sorter.leaves + b] = lo;
    sorter.high[sorter.leaves + b] = hi;
}

#if defined(QZ_DEPTH_AVX2)
// The leaves of blocks x..y, every one of whose eight rows lies in the table.
__attribute__((target("avx2"))) void computeLeavesAvx2(int x, int y) {
    int32_t* const low = sorter.low + sorter.leaves;
    int32_t* const high = sorter.high + sorter.leaves;
    for (int b = x; b <= y; ++b) {
        const int32_t* row = sorter.rows + 16 * b;
        const __m256 a =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)));
        const __m256 c =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8)));
        const __m256i keys = _mm256_castps_si256(_mm256_shuffle_ps(a, c, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i lo4 =
            _mm_min_epi32(_mm256_castsi256_si128(keys), _mm256_extracti128_si256(keys, 1));
        const __m128i hi4 =
            _mm_max_epi32(_mm256_castsi256_si128(keys), _mm256_extracti128_si256(keys, 1));
        const __m128i lo2 = _mm_min_epi32(lo4, _mm_shuffle_epi32(lo4, _MM_SHUFFLE(1, 0, 3, 2)));
        const __m128i hi2 = _mm_max_epi32(hi4, _mm_shuffle_epi32(hi4, _MM_SHUFFLE(1, 0, 3, 2)));
        low[b] =
            _mm_cvtsi128_si32(_mm_min_epi32(lo2, _mm_shuffle_epi32(lo2, _MM_SHUFFLE(2, 3, 0, 1))));
        high[b] =
            _mm_cvtsi128_si32(_mm_max_epi32(hi2, _mm_shuffle_epi32(hi2, _MM_SHUFFLE(2, 3, 0, 1))));
    }
}

const bool hasAvx2 = processorHasAvx2();
#endif

inline void computeNode(int node) {
    sorter.low[node] = std::min(sorter.low[2 * node], sorter.low[2 * node + 1]);
    sorter.high[node] = std::max(sorter.high[2 * node], sorter.high[2 * node + 1]);
}

// The tree over the partition under way: the leaves of its blocks and the nodes above them.
// Nodes reaching outside the range are never consulted, so a part of a large table costs its
// own size, not the table's.
void buildTree() {
    sorter.treeFirst = sorter.rangeFirst, sorter.treeLast = sorter.rangeLast;
    const int firstBlock = sorter.treeFirst >> blockShift;
    const int lastBlock = sorter.treeLast >> blockShift;
    int b = firstBlock;
#if defined(QZ_DEPTH_AVX2)
    // The first and last blocks may reach outside the range; the ones between lie inside.
    if (hasAvx2 && lastBlock - firstBlock >= 2) {
        computeLeaf(b);
        computeLeavesAvx2(b + 1, lastBlock - 1);
        b = lastBlock;
    }
#endif
    for (; b <= lastBlock; ++b)
        computeLeaf(b);
    for (int lo = (sorter.leaves + firstBlock) >> 1, hi = (sorter.leaves + lastBlock) >> 1; lo >= 1;
         lo >>= 1, hi >>= 1)
        for (int node = lo; node <= hi; ++node)
            computeNode(node);
    for (int k = 0; k < sorter.dirtyCount; ++k)
        sorter.isDirty[sorter.dirty[k]] = 0;
    sorter.dirtyCount = 0;
    sorter.built = true;
    sorter.waste = 0;
}

// Makes rows l..r the partition under way. A tree built for rows that do not hold them all
// is dropped: the ranges sorted from here on lie inside l..r, so it is never asked again.
void enterRange(int l, int r) {
    if (sorter.built && (l < sorter.treeFirst || r > sorter.treeLast)) sorter.built = false;
    if (!sorter.built) {
        if (l >= sorter.rangeFirst && r <= sorter.rangeLast)
            sorter.waste = sorter.waste * (r - l + 1) / (sorter.rangeLast - sorter.rangeFirst + 1);
        else
            sorter.waste = 0;
    }
    sorter.rangeFirst = l, sorter.rangeLast = r;
    sorter.rangeBlocks = (r >> blockShift) - (l >> blockShift) + 1;
}

// Whether so many blocks are dirty that rebuilding the range under way beats updating.
inline bool tooDirty() {
    return sorter.dirtyCount * sorter.levels > sorter.rangeBlocks;
}

// Brings the tree up to date with the rows (builds it on first use). Rebuilding the range
// under way costs a pass over its blocks; an update, a path to the root per dirty block.
void updateTree() {
    if (!sorter.built || tooDirty()) {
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

// Notes a move into block b; returns whether the tree is still kept. Once so many blocks are
// dirty that the next question would rebuild it anyway, it is dropped and hears no more.
inline bool markBlock(int b) {
    const int fresh = !sorter.isDirty[b];
    sorter.isDirty[b] = 1;
    sorter.dirty[sorter.dirtyCount] = b;
    sorter.dirtyCount += fresh;
    if (!tooDirty()) return true;
    sorter.built = false;
    return false;
}

// ---- Scan allowance ------------------------------------------------------------------------

constexpr int scanRows = 32;     // rows a scan reads before it asks the tree, plus
constexpr int dirtyRowCost = 32; // this many more for each block the tree must first update
// Without a tree, the scans of a range may read this many times its rows past scanRows before
// one asks for a tree: a build costs about a pass over the range, and every move after it
// must be noted, so it is worth paying only once scans have cost more (measured on the torus
// tumble, sweepSort: 4 beats 1, 2 and 8).
constexpr int treeWaste = 4;

inline int scanAllowance() {
    if (!sorter.built) {
        const long long limit = (long long)(sorter.rangeLast - sorter.rangeFirst + 1) * treeWaste;
        return scanRows + int(std::max(0LL, limit - sorter.waste));
    }
    return scanRows + dirtyRowCost * sorter.dirtyCount;
}

// Counts the rows a scan read before it stopped (from its allowance FROM down to LEFT).
inline void noteScan(int from, int left) {
    if (!sorter.built) sorter.waste += std::max(0, from - left - scanRows);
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

// The smallest key of rows a..b (a <= b).
int32_t minKey(int a, int b) {
    const int blockA = a >> blockShift, blockB = b >> blockShift;
    int32_t low = INT32_MAX;
    if (blockB - blockA < 2) {
        for (int row = a; row <= b; ++row)
            low = std::min(low, key(row));
        return low;
    }
    for (int row = a; (row >> blockShift) == blockA; ++row)
        low = std::min(low, key(row));
    for (int row = blockB << blockShift; row <= b; ++row)
        low = std::min(low, key(row));
    updateTree();
    for (int lo = blockA + 1 + sorter.leaves, hi = blockB + sorter.leaves; lo < hi;
         lo >>= 1, hi >>= 1) {
        if (lo & 1) low = std::min(low, sorter.low[lo++]);
        if (hi & 1) low = std::min(low, sorter.low[--hi]);
    }
    return low;
}

// Rows from A on that the sort of a..r would leave where they are: a stretch of strictly
// rising keys all below every key after it is final, since each of its rows in turn is the
// pivot of a partition that finds nothing to exchange. Returns the first row not known to be
// final. Sorted input thus costs O(n) instead of a partition per row.
//
// Without a tree, by reading: the rising stretch from A (when it is long enough to be worth
// it), then the least key of the rows after it.
int skipFinalRowsByReading(int a, int r) {
    int e = a;
    while (e < r && key(e) < key(e + 1))
        ++e;
    if (e < r && e - a < smallRange) return a;
    int32_t low = INT32_MAX;
    for (int row = e + 1; row <= r; ++row)
        low = std::min(low, key(row));
    int x = e;
    while (x >= a && key(x) >= low)
        --x;
    sorter.waste += r - x;
    return x + 1;
}

// With the tree, 64 rows at a time.
int skipFinalRows(int a, int r) {
    if (!sorter.built) return skipFinalRowsByReading(a, r);
    while (a < r) {
        const int b = std::min(a + 63, r - 1);
        for (int row = a; row < b; ++row)
            if (key(row) >= key(row + 1)) return a;
        if (key(b) >= minKey(b + 1, r)) return a;
        a = b + 1;
    }
    return a;
}

// ---- Partitions -----------------------------------------------------------------------------

// The partition of rows l..r as the literal loop does it (p = l, i = l, j = r; while i != j:
// if key(j) <= key(i) exchange rows i and j and move p to the other end; step j down if
// p = i, else i up), with the pivot held aside: while it waits at i, j steps down to the next
// key <= pivot, whose row moves into the pivot's place; then i steps up to the next key >=
// pivot, and so on. The same exchanges in the same order; returns the pivot's final row.
int partitionLiteral(int l, int r) {
    int32_t* rows = sorter.rows;
    const int32_t v = rows[2 * l];
    uint64_t pivot;
    std::memcpy(&pivot, rows + 2 * l, 8);
    int i = l, j = r;
    for (;;) {
        while (j != i && rows[2 * j] > v)
            --j;
        if (j == i) break;
        std::memcpy(rows + 2 * i, rows + 2 * j, 8);
        ++i;
        while (i != j && rows[2 * i] < v)
            ++i;
        if (i == j) break;
        std::memcpy(rows + 2 * j, rows + 2 * i, 8);
        --j;
    }
    std::memcpy(rows + 2 * i, &pivot, 8);
    return i;
}

// The same partition computed from its candidates. While the pivot waits at the lower scan
// position, the upper one steps down to the next row with key <= pivot; while it waits at
// the upper one, the lower one steps up to the next row with key >= pivot. Every row a scan
// passes over is still where it was when the partition began (the exchanges only write rows
// the scans have left behind), so the stops of the upper scan are simply the rows with key
// <= pivot from the top down, those of the lower scan the rows with key >= pivot from the
// bottom up, each scan ending where it would cross the other's last stop. The exchanges
// then form one chain: the pivot's row takes the first upper stop, that row the first lower
// stop, and so on, and the pivot lands in the last row of the chain.
//
// The stops are found 64 rows at a time as bit masks, without a branch per row; a scan that
// has passed many rows without a stop asks the tree instead.

#if defined(QZ_DEPTH_AVX2)
// keyMask of the 64 rows from ROWS on, eight at a time.
template <bool atMost>
inline __attribute__((target("avx2"))) uint64_t keyMask64Avx2(const int32_t* rows, int32_t v) {
    const __m256i pivot = _mm256_set1_epi32(v);
    uint64_t fails = 0;
    for (int t = 0; t < 64; t += 8) {
        const int32_t* row = rows + 2 * t;
        const __m256 a =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)));
        const __m256 b =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8)));
        // Keys of rows 0 1 4 5 | 2 3 6 7, then in row order.
        const __m256i mixed = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i keys = _mm256_permute4x64_epi64(mixed, _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i fail =
            atMost ? _mm256_cmpgt_epi32(keys, pivot) : _mm256_cmpgt_epi32(pivot, keys);
        fails |= uint64_t(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(fail)))) << t;
    }
    return ~fails;
}

#endif

// Bit t of the result tells whether key(lo + t) <= v (AT_MOST) or >= v, for t < count <= 64;
// four rows at a time where the processor has SSE2, as every x86-64 processor does, and a
// whole 64 eight at a time where it has AVX2.
template <bool atMost> QZ_DEPTH_INLINE uint64_t keyMask(int lo, int count, int32_t v) {
#if defined(QZ_DEPTH_AVX2)
    if (count == 64 && hasAvx2) return keyMask64Avx2<atMost>(sorter.rows + 2 * lo, v);
#endif
    uint64_t mask = 0;
    int t = 0;
#if defined(__SSE2__)
    const __m128i pivot = _mm_set1_epi32(v);
    for (; t + 4 <= count; t += 4) {
        const int32_t* row = sorter.rows + 2 * (lo + t);
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
        const __m128 b =
            _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4)));
        const __m128i keys = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i fails = atMost ? _mm_cmpgt_epi32(keys, pivot) : _mm_cmpgt_epi32(pivot, keys);
        mask |= uint64_t(~_mm_movemask_ps(_mm_castsi128_ps(fails)) & 0xF) << t;
    }
#endif
    for (; t < count; ++t) {
        const int32_t k = key(lo + t);
        mask |= uint64_t(atMost ? k <= v : k >= v) << t;
    }
    return mask;
}

// Bits t of AT_MOST and AT_LEAST tell whether key(lo + t) <= v and >= v, for t < count, with
// 4 <= count <= 64: the last four rows are read as a group ending at the last row, so no row
// outside lo..lo + count - 1 is read and no tail is read one by one.
void keyMasks(int lo, int count, int32_t v, uint64_t& atMost, uint64_t& atLeast) {
#if defined(__SSE2__)
    const __m128i pivot = _mm_set1_epi32(v);
    uint64_t above = 0, below = 0;
    auto group = [&](int t) {
        const int32_t* row = sorter.rows + 2 * (lo + t);
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
        const __m128 b =
            _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4)));
        const __m128i keys = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        above |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(keys, pivot)))) << t;
        below |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(pivot, keys)))) << t;
    };
    int t = 0;
    for (; t + 4 <= count; t += 4)
        group(t);
    if (t < count) group(count - 4);
    const uint64_t all = count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    atMost = ~above & all, atLeast = ~below & all;
#else
    atMost = keyMask<true>(lo, count, v), atLeast = keyMask<false>(lo, count, v);
#endif
}

static_assert(smallRange <= 65, "a short range's stops fit one mask");

// The partition of a range of 5 to 65 rows from the candidates, as partitionChained does it,
// with each scan's stops in one mask: a loop per exchange, not per row read, so the stops
// cost no mispredicted branches; only the chain's end does.
int partitionMasked(int l, int r) {
    int32_t* const rows = sorter.rows;
    const int32_t v = rows[2 * l];
    uint64_t pivot;
    std::memcpy(&pivot, rows + 2 * l, 8);
    // Bit t is row l + 1 + t. The upper scan's stops are taken from the top of their mask, the
    // lower scan's from the bottom of theirs, each mask on its own (no step waits for the
    // other scan), until a stop lies beyond the other scan's last one.
    uint64_t upper, lower;
    keyMasks(l + 1, r - l, v, upper, lower);
    int hole = -1, lastLower = -1; // offsets; the pivot's row is l + 1 + hole
    for (;;) {
        const int up = 63 - std::countl_zero(upper); // -1 once the mask is empty
        if (up <= lastLower) break;
        upper ^= uint64_t(1) << up;
        std::memcpy(rows + 2 * (l + 1 + hole), rows + 2 * (l + 1 + up), 8);
        hole = up;
        const int down = std::countr_zero(lower); // 64 once the mask is empty
        if (down >= up) break;
        lower &= lower - 1;
        std::memcpy(rows + 2 * (l + 1 + hole), rows + 2 * (l + 1 + down), 8);
        hole = lastLower = down;
    }
    std::memcpy(rows + 2 * (l + 1 + hole), &pivot, 8);
    return l + 1 + hole;
}

// A scan's stops read ahead: bit t of `mask` is row `base` + t; `next` is the next row to
// read (the upper scan reads downward, the lower one upward).
struct Scan {
    int next;
    int base = 0;
    uint64_t mask = 0;
};

// Rows a scan reads at a time, a whole mask's worth: measured on the torus tumble
// (sweepSort), reading 8 first and 64 after sorts 16 % slower.
constexpr int blockRows = 64;

// The next stop of the upper scan above FLOOR (the lower scan's last stop), or FLOOR.
QZ_DEPTH_INLINE int nextUpperStop(Scan& s, int32_t v, int floor) {
    for (int allowance = scanAllowance(), from = allowance;;) {
        if (s.mask) {
            noteScan(from, allowance);
            const int bit = 63 - std::countl_zero(s.mask);
            s.mask ^= uint64_t(1) << bit;
            return s.base + bit > floor ? s.base + bit : floor;
        }
        if (s.next <= floor) {
            noteScan(from, allowance);
            return floor;
        }
        if (allowance <= 0) {
            const int row = findLastAtMost(floor + 1, s.next, v);
            s.next = row - 1;
            return row;
        }
        const int count = std::min(blockRows, s.next - floor);
        s.base = s.next - count + 1;
        s.mask = keyMask<true>(s.base, count, v);
        s.next = s.base - 1;
        allowance -= count;
    }
}

// The next stop of the lower scan below CEILING (the upper scan's last stop), or CEILING.
QZ_DEPTH_INLINE int nextLowerStop(Scan& s, int32_t v, int ceiling) {
    for (int allowance = scanAllowance(), from = allowance;;) {
        if (s.mask) {
            noteScan(from, allowance);
            const int bit = std::countr_zero(s.mask);
            s.mask &= s.mask - 1;
            return s.base + bit < ceiling ? s.base + bit : ceiling;
        }
        if (s.next >= ceiling) {
            noteScan(from, allowance);
            return ceiling;
        }
        if (allowance <= 0) {
            const int row = findFirstAtLeast(s.next, ceiling - 1, v);
            s.next = row + 1;
            return row;
        }
        const int count = std::min(blockRows, ceiling - s.next);
        s.base = s.next;
        s.mask = keyMask<false>(s.base, count, v);
        s.next = s.base + count;
        allowance -= count;
    }
}

// The chain of moves, with the rows' address and whether the tree must hear of moves in
// locals: a store into the table could otherwise be taken to change the scratch's fields, and
// each move would read them again. A stop already in a scan's mask is taken here; only a scan
// that must read more rows calls out. The tree exists from the first time a scan asks it.
//
// Built twice where the processor may have AVX2 (the one to run chosen at start), so that a
// scan that reads its next 64 rows does so inline instead of by a call: sweepSort 4 % faster.
QZ_DEPTH_CLONES int partitionChained(int l, int r) {
    int32_t* const rows = sorter.rows;
    const int32_t v = rows[2 * l];
    uint64_t pivot;
    std::memcpy(&pivot, rows + 2 * l, 8);
    enterRange(l, r);
    bool built = sorter.built;
    auto moveRow = [&](int from, int to) {
        std::memcpy(rows + 2 * to, rows + 2 * from, 8);
        if (built) built = markBlock(to >> blockShift);
    };
    Scan upper{r}, lower{l + 1};
    int hole = l, lastLower = l;
    for (;;) {
        // A stop from a mask is compared with the other scan's last stop only to end the
        // chain, so that finding the next stop never waits for the other scan.
        int up;
        if (upper.mask) {
            const int bit = 63 - std::countl_zero(upper.mask);
            upper.mask ^= uint64_t(1) << bit;
            up = upper.base + bit;
            if (up <= lastLower) break;
        } else {
            up = nextUpperStop(upper, v, lastLower);
            built = sorter.built;
            if (up == lastLower) break;
        }
        moveRow(up, hole);
        hole = up;
        int down;
        if (lower.mask) {
            const int bit = std::countr_zero(lower.mask);
            lower.mask &= lower.mask - 1;
            down = lower.base + bit;
            if (down >= up) break;
        } else {
            down = nextLowerStop(lower, v, up);
            built = sorter.built;
            if (down == up) break;
        }
        moveRow(down, hole);
        hole = lastLower = down;
    }
    std::memcpy(rows + 2 * hole, &pivot, 8);
    if (built) markBlock(hole >> blockShift);
    return hole;
}

// ---- Tiny ranges ----------------------------------------------------------------------------

// A range of a few rows is settled by table. The sort's moves depend only on how its keys
// compare, so the rows' final order is fixed by the keys' ranks (rank: how many keys of the
// range are smaller; equal keys share a rank): the table holds, for every rank pattern, the
// order the literal partitions leave, found once by running them on the ranks themselves.
// This spares the many two- and three-row ranges of tie-heavy keys their partitions, whose
// scans mispredict at every stop.
constexpr int tinyRows = 5;

struct TinyOrders {
    // For ranges of N rows, entry p (ranks r0..rN-1 read as a number of base N) holds at
    // N * p + t the range offset of the row that ends at offset t.
    std::vector<uint8_t> order[tinyRows + 1];
};

// The literal sort of ROWS (rank, offset), as the partitions do it.
void literalSortOf(std::vector<std::pair<int, int>>& rows, int l, int r) {
    if (l >= r) return;
    int p = l, i = l, j = r;
    while (i != j) {
        if (rows[j].first <= rows[i].first) {
            std::swap(rows[i], rows[j]);
            p = i + j - p;
        }
        if (p == i)
            --j;
        else
            ++i;
    }
    literalSortOf(rows, l, i - 1);
    literalSortOf(rows, i + 1, r);
}

TinyOrders makeTinyOrders() {
    TinyOrders orders;
    for (int n = 2; n <= tinyRows; ++n) {
        int patterns = 1;
        for (int t = 0; t < n; ++t)
            patterns *= n;
        orders.order[n].resize(size_t(patterns * n));
        for (int p = 0; p < patterns; ++p) {
            std::vector<std::pair<int, int>> rows(static_cast<size_t>(n));
            for (int t = n - 1, rest = p; t >= 0; --t, rest /= n)
                rows[size_t(t)] = {rest % n, t};
            literalSortOf(rows, 0, n - 1);
            for (int t = 0; t < n; ++t)
                orders.order[n][size_t(p * n + t)] = uint8_t(rows[size_t(t)].second);
        }
    }
    return orders;
}

const TinyOrders tinyOrders = makeTinyOrders();

// Sorts the N rows from ROWS on without a branch: the ranks by comparisons, then one lookup.
template <int n> void sortTinyRows(int32_t* rows) {
    uint64_t row[n];
    int32_t keys[n];
    for (int t = 0; t < n; ++t) {
        std::memcpy(&row[t], rows + 2 * t, 8);
        keys[t] = rows[2 * t];
    }
    int pattern = 0;
    for (int t = 0; t < n; ++t) {
        int rank = 0;
        for (int u = 0; u < n; ++u)
            rank += keys[u] < keys[t];
        pattern = pattern * n + rank;
    }
    const uint8_t* order = tinyOrders.order[n].data() + pattern * n;
    for (int t = 0; t < n; ++t)
        std::memcpy(rows + 2 * t, &row[order[t]], 8);
}

// Rows l..r, 2 <= r - l + 1 <= tinyRows, in the order the literal partitions give.
static_assert(tinyRows == 5, "sortTiny handles ranges of 2 to 5 rows");
void sortTiny(int l, int r) {
    int32_t* rows = sorter.rows + 2 * l;
    switch (r - l + 1) {
    case 2:
        sortTinyRows<2>(rows);
        break;
    case 3:
        sortTinyRows<3>(rows);
        break;
    case 4:
        sortTinyRows<4>(rows);
        break;
    default:
        sortTinyRows<5>(rows);
        break;
    }
}

void prepareSorter(int l, int r) {
    sorter.rows = scene.depthOrder.data();
    sorter.first = l, sorter.last = r;
    sorter.rangeFirst = l, sorter.rangeLast = r;
    sorter.rangeBlocks = (r >> blockShift) - (l >> blockShift) + 1;
    sorter.waste = 0;
    sorter.blocks = (r >> blockShift) + 1;
    sorter.leaves = 1, sorter.levels = 0;
    while (sorter.leaves < sorter.blocks)
        sorter.leaves *= 2, ++sorter.levels;
    SortStorage& storage = sortStorage;
    if (int(storage.low.size()) < 2 * sorter.leaves) {
        storage.low.resize(2 * sorter.leaves);
        storage.high.resize(2 * sorter.leaves);
    }
    if (int(storage.isDirty.size()) < sorter.blocks) {
        storage.isDirty.resize(sorter.blocks, 0);
        storage.dirty.resize(sorter.blocks);
    }
    if (int(storage.stack.size()) < r - l + 3) storage.stack.resize(r - l + 3);
    sorter.low = storage.low.data(), sorter.high = storage.high.data();
    sorter.isDirty = storage.isDirty.data(), sorter.dirty = storage.dirty.data();
    sorter.stack = storage.stack.data();
    for (int k = 0; k < sorter.dirtyCount; ++k)
        sorter.isDirty[sorter.dirty[k]] = 0;
    sorter.dirtyCount = 0;
    sorter.built = false;
}

// The first partition of rows l..r (l < r) by the means that suits the range's length.
int partitionOf(int l, int r) {
    if (r - l < 4) return partitionLiteral(l, r);
    return r - l < smallRange ? partitionMasked(l, r) : partitionChained(l, r);
}

} // namespace

void buildSortKeys() {
    buildSortKeyRange(1, scene.elementCount);
}

void buildSortKeyRange(int first, int last) {
    last = std::min(last, std::min<int>(scene.elementCount, int(scene.depthOrder.size() / 2) - 1));
    for (int e = std::max(first, 1); e <= last; ++e) {
        scene.depthOrder[2 * e] = elementKey(e);
        scene.depthOrder[2 * e + 1] = e;
    }
}

int partitionRange(int l, int r, bool continuing) {
    r = std::min(r, int(scene.depthOrder.size() / 2) - 1);
    if (l < 1 || l >= r) return l;
    if (continuing && sorter.rows == scene.depthOrder.data() && l >= sorter.first &&
        r <= sorter.last) {
        // The tree's nodes wholly inside l..r still hold (they are all a partition asks).
        sorter.first = l, sorter.last = r;
        sorter.blocks = (r >> blockShift) + 1;
    } else {
        prepareSorter(l, r);
    }
    return partitionOf(l, r);
}

void sortRange(int l, int r) {
    r = std::min(r, int(scene.depthOrder.size() / 2) - 1);
    if (l < 1 || l >= r) return;
    prepareSorter(l, r);
    int* stack = sorter.stack;
    int top = 0;
    // Pending right parts are disjoint and hold at least two rows each, so the stack never
    // holds more than r - l + 1 entries.
    for (;;) {
        if (l < r && r - l < tinyRows) {
            sortTiny(l, r);
        } else if (l < r) {
            const int k = partitionOf(l, r);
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
                // A partition that moved nothing (its pivot was the smallest key) is often
                // followed by more of its kind: skip the final rows in one go.
                if (k == l && r - l >= smallRange) {
                    enterRange(k + 1, r);
                    l = skipFinalRows(k + 1, r);
                } else {
                    l = k + 1;
                }
                continue;
            }
        }
        if (top == 0) return;
        r = stack[--top];
        l = stack[--top];
    }
}
