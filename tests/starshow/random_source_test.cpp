// The random source: a fixed start, a range of 0 to n - 1, and an even spread over it.

#include "starshow/random_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using starshow::RandomSource;

TEST(RandomSource, EveryRunDrawsTheSameSequence) {
    RandomSource first;
    RandomSource second;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(first.random(1000), second.random(1000));
}

TEST(RandomSource, StaysInsideTheRange) {
    RandomSource random;
    for (const uint16_t n :
         {uint16_t{1}, uint16_t{2}, uint16_t{33}, uint16_t{54}, uint16_t{65535}}) {
        for (int i = 0; i < 2000; ++i) ASSERT_LT(random.random(n), n);
    }
    EXPECT_EQ(random.random(1), 0);
}

// Every value of a range comes up about equally often: for 54 values drawn 54,000 times,
// each within 15% of its 1,000 expected.
TEST(RandomSource, SpreadsEvenlyOverTheRange) {
    RandomSource random;
    constexpr uint16_t kValues = 54;
    std::vector<int> counts(kValues, 0);
    for (int i = 0; i < kValues * 1000; ++i) ++counts[random.random(kValues)];
    for (uint16_t value = 0; value < kValues; ++value) {
        EXPECT_GT(counts[value], 850) << value;
        EXPECT_LT(counts[value], 1150) << value;
    }
}

}  // namespace
