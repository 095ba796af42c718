// Depth keys and the exact order of the depth sort.
#include "render/depth.h"

#include "records/model.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

// The sort exactly as defined: recursive, pivot at one of the two scan positions.
void recursiveSort(std::vector<int32_t>& t, int l, int r) {
    if (l >= r) return;
    int p = l, i = l, j = r;
    while (i != j) {
        if (t[2 * j] <= t[2 * i]) {
            std::swap(t[2 * i], t[2 * j]);
            std::swap(t[2 * i + 1], t[2 * j + 1]);
            p = i + j - p;
        }
        if (p == i)
            --j;
        else
            ++i;
    }
    if (i - 1 > l) recursiveSort(t, l, i - 1);
    if (j + 1 < r) recursiveSort(t, j + 1, r);
}

// Rows 1..n of a table with keys KEYS and element numbers 1..n.
std::vector<int32_t> tableOf(const std::vector<int32_t>& keys, int offset = 0) {
    std::vector<int32_t> t(2 * (keys.size() + offset + 3), -7);
    for (size_t k = 0; k < keys.size(); ++k) {
        t[2 * (k + 1 + offset)] = keys[k];
        t[2 * (k + 1 + offset) + 1] = int32_t(k + 1);
    }
    return t;
}

std::vector<int32_t> sortedElements(const std::vector<int32_t>& keys) {
    scene.depthOrder = tableOf(keys);
    sortRange(1, int(keys.size()));
    std::vector<int32_t> order;
    for (size_t k = 1; k <= keys.size(); ++k)
        order.push_back(scene.depthOrder[2 * k + 1]);
    return order;
}

TEST(DepthSort, EqualKeysLandInTheDefinedOrder) {
    struct Case {
        std::vector<int32_t> keys, positions;
    } cases[] = {
        {{5, 5}, {2, 1}},       {{5, 5, 5}, {3, 1, 2}},       {{3, 1, 2}, {2, 3, 1}},
        {{7, 7, 1}, {3, 1, 2}}, {{2, 2, 2, 2}, {3, 4, 1, 2}}, {{9}, {1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sortedElements(c.keys), c.positions);
}

// Every way a few keys can compare (each key one of 0..n-1, which gives every pattern of ties
// and order), sorted at several places in a longer table.
TEST(DepthSort, ShortRangesMatchTheRecursiveDefinitionForEveryPatternOfTies) {
    for (int n = 2; n <= 6; ++n) {
        int patterns = 1;
        for (int t = 0; t < n; ++t)
            patterns *= n;
        for (int p = 0; p < patterns; ++p) {
            std::vector<int32_t> keys(static_cast<size_t>(n));
            for (int t = 0, rest = p; t < n; ++t, rest /= n)
                keys[size_t(t)] = int32_t(rest % n) * 1000 - 2000;
            const int offset = p % 9;
            std::vector<int32_t> expected = tableOf(keys, offset);
            recursiveSort(expected, 1 + offset, n + offset);
            scene.depthOrder = tableOf(keys, offset);
            sortRange(1 + offset, n + offset);
            ASSERT_EQ(scene.depthOrder, expected) << "n " << n << " pattern " << p;
        }
    }
}

// Key sequences full of ties and order, the kind that make the literal sort slow.
std::vector<int32_t> keySequence(std::mt19937& rng, int n, int kind) {
    std::vector<int32_t> keys(n);
    const int alphabet = 1 + int(rng() % 12);
    const int run = 1 + int(rng() % 4);
    for (int k = 0; k < n; ++k) {
        switch (kind) {
        case 0:
            keys[k] = int32_t(rng() % alphabet);
            break; // random, few values
        case 1:
            keys[k] = k / run;
            break; // sorted, repeated
        case 2:
            keys[k] = (n - k) / run;
            break; // reverse, repeated
        case 3:
            keys[k] = std::min(k, n - 1 - k) / run;
            break; // organ pipe
        case 4:
            keys[k] = rng() % 16 ? k / run : int32_t(rng() % n); // sorted, disturbed
            break;
        case 5:
            keys[k] = rng() % 20 ? 1000 : int32_t(rng() % 3) * 999;
            break; // nearly equal
        case 6:
            keys[k] = k % (alphabet * 7 + 1);
            break; // sawtooth
        case 7:
            keys[k] = rng() % 4 ? int32_t(rng()) : (rng() % 2 ? INT32_MIN : INT32_MAX);
            break;
        default:
            keys[k] = rng() % 8 ? (n - k) / run : int32_t(rng() % alphabet);
            break;
        }
    }
    return keys;
}

TEST(DepthSort, MatchesTheRecursiveDefinitionOnTieHeavySequences) {
    std::mt19937 rng(20240611);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = rng() % 4 ? 1 + int(rng() % 160) : 160 + int(rng() % 2500);
        const int kind = int(rng() % 9);
        const int offset = int(rng() % 11);
        const std::vector<int32_t> keys = keySequence(rng, n, kind);
        std::vector<int32_t> expected = tableOf(keys, offset);
        recursiveSort(expected, 1 + offset, n + offset);
        scene.depthOrder = tableOf(keys, offset);
        sortRange(1 + offset, n + offset);
        ASSERT_EQ(scene.depthOrder, expected)
            << "trial " << trial << " kind " << kind << " n " << n;
    }
}

// A first pivot, then long stretches each ordered its own way and each in a band of keys of
// its own: the parts the first partitions leave are ordered enough to read far without
// exchanges, so that one asks for a min/max tree of its own while another's is still kept.
// Both found by a search among such tables; a tree left answering for rows it was not built
// over gets the second wrong.
TEST(DepthSort, OrderedStretchesInBandsOfTheirOwnMatchTheDefinition) {
    enum Kind { rising, falling, organPipe };
    struct Stretch {
        int band, length;
        Kind kind;
        int step; // rows per key
    };
    struct Case {
        int32_t first;
        std::vector<Stretch> stretches;
    } cases[] = {
        {174568, {{2, 912, rising, 1}, {0, 1214, rising, 2}, {1, 1456, rising, 1}}},
        {211879, {{1, 1056, organPipe, 1}, {2, 1047, falling, 2}, {0, 577, falling, 1}}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> keys{c.first};
        for (const auto& s : c.stretches)
            for (int k = 0; k < s.length; ++k) {
                const int rank = s.kind == rising    ? k
                                 : s.kind == falling ? s.length - k
                                                     : std::min(k, s.length - 1 - k);
                keys.push_back(int32_t(s.band * 100000 + rank / s.step));
            }
        std::vector<int32_t> expected = tableOf(keys);
        recursiveSort(expected, 1, int(keys.size()));
        scene.depthOrder = tableOf(keys);
        sortRange(1, int(keys.size()));
        ASSERT_EQ(scene.depthOrder, expected) << "first key " << c.first;
    }
}

// Threads sort the table by parts: partitions taken in any order, small parts sorted whole.
// The rows must land exactly where one sort of the whole range puts them.
TEST(DepthSort, PartsTakenInAnyOrderGiveTheWholeSortsOrder) {
    std::mt19937 rng(20251220);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 1 + int(rng() % 3000);
        const int kind = int(rng() % 9);
        const int offset = int(rng() % 11);
        const int leafRows = 1 + int(rng() % 300);
        const std::vector<int32_t> keys = keySequence(rng, n, kind);
        scene.depthOrder = tableOf(keys, offset);
        sortRange(1 + offset, n + offset);
        const std::vector<int32_t> expected = scene.depthOrder;
        scene.depthOrder = tableOf(keys, offset);
        std::vector<std::pair<int, int>> waiting{{1 + offset, n + offset}};
        while (!waiting.empty()) {
            const size_t pick = rng() % waiting.size();
            const auto [a, b] = waiting[pick];
            waiting.erase(waiting.begin() + long(pick));
            if (b - a + 1 <= leafRows) {
                sortRange(a, b);
                continue;
            }
            // Often one half is partitioned again at once, keeping the tree of the last call.
            int k = partitionRange(a, b);
            int left = a, right = b;
            while (rng() % 2) {
                ASSERT_TRUE(left <= k && k <= right);
                if (k - left >= right - k) {
                    if (right > k) waiting.push_back({k + 1, right});
                    right = k - 1;
                } else {
                    if (k > left) waiting.push_back({left, k - 1});
                    left = k + 1;
                }
                if (right - left + 1 <= leafRows) break;
                k = partitionRange(left, right, true);
            }
            if (right - left + 1 <= leafRows) {
                if (left <= right) waiting.push_back({left, right});
                continue;
            }
            ASSERT_TRUE(left <= k && k <= right);
            if (left < k) waiting.push_back({left, k - 1});
            if (k < right) waiting.push_back({k + 1, right});
        }
        ASSERT_EQ(scene.depthOrder, expected)
            << "trial " << trial << " kind " << kind << " n " << n << " leaf " << leafRows;
    }
}

TEST(DepthKeys, AverageTimesHundredTruncatedAndClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> depths;
        int32_t key;
    } cases[] = {
        {{10.004, 10.006}, 1000},
        {{-0.019}, -1},
        {{1, 2, 3, 4, 1}, 220}, // a closed square: its first point counts twice
        {{}, 0},
        {{3e7}, INT32_MAX},
        {{-3e7}, INT32_MIN},
        {{-21474836.48}, INT32_MIN},
        {{nan, 1}, 0},
    };
    resetScene();
    scene.pointCount = 8;
    scene.elementCount = int16_t(std::size(cases));
    allocateScene();
    for (int e = 1; e <= scene.elementCount; ++e) {
        const auto& depths = cases[e - 1].depths;
        scene.elementPointCount[e] = int16_t(depths.size());
        for (size_t k = 0; k < depths.size(); ++k) {
            // Every element uses its own points, except that the last entry of the square
            // repeats its first point.
            const int point = (k == 4) ? 1 : int(k) + 1;
            elementPoint(e, int(k) + 1) = int16_t(point);
        }
    }
    for (int e = 1; e <= scene.elementCount; ++e) {
        const auto& depths = cases[e - 1].depths;
        for (size_t k = 0; k < depths.size() && k < 4; ++k)
            scene.pointDepth[k + 1] = depths[k];
        buildSortKeys();
        EXPECT_EQ(scene.depthOrder[2 * e], cases[e - 1].key) << "case " << e;
        EXPECT_EQ(scene.depthOrder[2 * e + 1], e);
    }
}

} // namespace
