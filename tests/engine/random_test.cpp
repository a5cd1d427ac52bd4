/*
 * Pins down how raw 32-bit random values become integers and reals. Scripted sources are installed
 * in the engine state, fed exact values, and the draws compared with results worked out
 * beforehand, so the tests depend on the order of the pushes and on one value being used per draw.
 * The last two tests cover the sources themselves: the return to the regular generator and the
 * repeatability of seeded ones.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "test_support.h"

namespace bw {
namespace {

using test::ScriptedRandom;
using test::uFor;

// The largest raw value and also the divisor of the scaling, so it maps to exactly 1.0.
constexpr uint32_t kMaxU = 4294967295u;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class RandomTest : public test::EngineTest {};

TEST_F(RandomTest, IntegerDrawFollowsTheScaledTruncatedRule) {
    struct Case {
        int32_t a, b;
        uint32_t u;
        int32_t expected;
        const char* why;
    };
    // The results follow low + u / 4294967295 * (high - low + 1), with the fraction cut off and
    // the result clamped to the high bound. For 0 to 9 the largest u gives 10, clamped to 9. For
    // -5 to 5, u = 1800000000 gives -5 + 4.61 = -0.39, so 0. As truncation goes toward zero, -5
    // itself comes up only at u = 0.
    const Case cases[] = {
        {0, 9, 0, 0, "u = 0 gives the low bound"},
        {0, 9, kMaxU, 9, "u = max scales to high + 1 and is clamped"},
        {0, 9, uFor(5, 0, 9), 5, "first u of a bucket"},
        {0, 9, uFor(5, 0, 9) - 1, 4, "last u of the bucket below"},
        {9, 0, 0, 0, "swapped bounds: low is still the smaller"},
        {9, 0, kMaxU, 9, "swapped bounds: high is still the larger"},
        {-10, -1, 0, -10, "negative range, low end"},
        {-10, -1, kMaxU, -1, "negative range: the scaled value 0 is clamped to -1"},
        {-5, 5, 1, -4, "truncation toward zero, not floor: -4.99.. gives -4"},
        {-5, 5, 1800000000u, 0, "-0.39 truncates to 0"},
        {7, 7, 0, 7, "one-value range"},
        {7, 7, kMaxU, 7, "one-value range, high + 1 clamped"},
        {kMin, kMax, 0, kMin, "full range, low end"},
        {kMin, kMax, 2147483648u, 0, "full range, middle: 0.5 truncates to 0"},
        {kMin, kMax, kMaxU, kMax, "full range: 2^31 must be clamped, not converted"},
        {kMax, kMin, kMaxU, kMax, "full range swapped"},
        {kMax, kMax, kMaxU, kMax, "top one-value range"},
    };
    for (const Case& c : cases) {
        ScriptedRandom random(state().random);
        random.push(c.u);
        EXPECT_EQ(randomInRange(state().random, c.a, c.b), c.expected) << c.why << " (" << c.a << ", " << c.b << ", u " << c.u << ")";
        EXPECT_EQ(random.drawn(), 1u) << "one 32-bit value per draw: " << c.why;
    }
}

// uFor is what the other tests script with; it must land in every bucket, and one
// step further from zero must fall into the neighbouring bucket.
TEST_F(RandomTest, ScriptedValueHelperHitsEveryBucketEdge) {
    struct Range {
        int32_t lo, hi;
    };
    const Range ranges[] = {{0, 11}, {0, 17}, {0, 39}, {0, 89}, {-1, 0}, {-5, 5}, {-40, -30},
                            {2000, 5000}, {15000, 45000}};
    for (const Range& range : ranges) {
        for (int32_t k = range.lo; k <= range.hi; ++k) {
            const uint32_t u = uFor(k, range.lo, range.hi);
            ScriptedRandom random(state().random);
            random.push(u);
            ASSERT_EQ(randomInRange(state().random, range.lo, range.hi), k) << range.lo << ".." << range.hi;
            // For positive k the helper gives the first u of the bucket, so u - 1 belongs to k -
            // 1. The low bound has no bucket below it, and 0 is left out because truncation can
            // feed it from both sides.
            if (k > 0 && k > range.lo) {
                random.push(u - 1);
                ASSERT_EQ(randomInRange(state().random, range.lo, range.hi), k - 1) << range.lo << ".." << range.hi << " k " << k;
            }
            // Below zero the edge is reversed: k owns the values above k - 1 up to and including
            // k, so the helper gives its last u. At the high bound the next step would be clamped
            // back to k.
            if (k < 0 && k < range.hi) {
                random.push(u + 1);
                ASSERT_EQ(randomInRange(state().random, range.lo, range.hi), k + 1) << range.lo << ".." << range.hi << " k " << k;
            }
        }
    }
}

TEST_F(RandomTest, RealDrawScalesWithoutRoundingAndStaysInRange) {
    struct Case {
        double low, high;
        uint32_t u;
        double expected;
        const char* why;
    };
    // Unlike the integer draw this scales by high - low without adding 1, so the largest u reaches
    // high itself.
    const Case cases[] = {
        {-1.0, 1.0, 0, -1.0, "u = 0 gives low"},
        {-1.0, 1.0, kMaxU, 1.0, "u = max gives high"},
        {0.0, 10.0, 1000, 10.0 * 1000 / 4294967295.0, "small u is kept, not rounded to 0"},
        {-5.0, 0.9, kMaxU, 0.9, "low + (high - low) lands above 0.9 in doubles and is clamped"},
    };
    for (const Case& c : cases) {
        ScriptedRandom random(state().random);
        random.push(c.u);
        EXPECT_DOUBLE_EQ(randomReal(state().random, c.low, c.high), c.expected) << c.why;
        EXPECT_EQ(random.drawn(), 1u) << c.why;
    }
    // EXPECT_DOUBLE_EQ accepts a difference of up to 4 units in the last place, and the unclamped
    // sum is only 3 above 0.9. This strict comparison is what proves the clamp.
    ScriptedRandom random(state().random);
    random.push(kMaxU);
    EXPECT_LE(randomReal(state().random, -5.0, 0.9), 0.9);
}

TEST_F(RandomTest, InstalledSourceIsUsedUntilRemoved) {
    {
        // Replaces the source only for the life of this object; the end of the block puts the
        // former one back.
        ScriptedRandom random(state().random);
        random.push(123u).push(456u);
        EXPECT_EQ(state().random(), 123u);
        EXPECT_EQ(state().random(), 456u);
    }
    // Back on the secure generator: draws still come and stay in range.
    for (int i = 0; i < 1000; ++i) {
        const int32_t value = randomInRange(state().random, -3, 3);
        ASSERT_GE(value, -3);
        ASSERT_LE(value, 3);
    }
}

TEST_F(RandomTest, SeededSourceRepeatsPerSeed) {
    RandomSource first = seededRandomSource(42);
    RandomSource again = seededRandomSource(42);
    RandomSource other = seededRandomSource(43);
    std::vector<uint32_t> a, b, c;
    // The calls are interleaved, so equal sequences also show that two sources with the same seed
    // keep separate state.
    for (int i = 0; i < 16; ++i) {
        a.push_back(first());
        b.push_back(again());
        c.push_back(other());
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace bw
