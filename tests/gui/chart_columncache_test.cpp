// The kept columns are found by key only within the keys they were reset to: a key one before the
// first or one after the last, or anywhere when there are none, is refused with
// std::out_of_range, also where the keys lie at the ends of int's range and their difference
// would overflow an int.
#include "support/named.h"
#include "toolkit/base/colour.h"
#include "toolkit/chart/render/columncache.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace {

using testing_named::PrintTo;
using toolkit::ColumnCache;

struct KeyCase {
    const char* name;
    int lowKey;
    int highKey;
    int key;
    bool kept;
};

class ColumnCacheKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ColumnCacheKeys, FindsOnlyTheColumnsItWasResetTo) {
    const KeyCase& c = GetParam();
    ColumnCache cache;
    cache.Reset(ColumnCache::Mapping{}, c.lowKey, c.highKey);
    if (!c.kept) {
        EXPECT_THROW(cache.At(c.key), std::out_of_range);
        EXPECT_THROW(static_cast<void>(cache.Add(c.key, 0.5, 0.5, clRed)), std::out_of_range);
        return;
    }
    EXPECT_TRUE(cache.Add(c.key, 0.5, 0.25, clRed)) << "a first point draws";
    const ColumnCache::Column& column = cache.At(c.key);
    EXPECT_EQ(column.count, 1);
    EXPECT_EQ(column.first.y, 0.25);
    if (c.key > c.lowKey) {
        EXPECT_EQ(cache.At(c.key - 1).count, 0) << "the column before holds nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnCacheKeys,
    ::testing::Values(
        KeyCase{"first", -5, 5, -5, true}, KeyCase{"last", -5, 5, 5, true},
        KeyCase{"one_before_the_first", -5, 5, -6, false},
        KeyCase{"one_after_the_last", -5, 5, 6, false}, KeyCase{"none_kept", 3, 2, 3, false},
        KeyCase{"lowest_int_below_keys_from_zero", 0, 10, INT_MIN, false},
        KeyCase{"highest_int_above_the_lowest_keys", INT_MIN, INT_MIN + 2, INT_MAX, false},
        KeyCase{"lowest_int_below_the_highest_keys", INT_MAX - 2, INT_MAX, INT_MIN, false},
        KeyCase{"highest_int_kept", INT_MAX - 2, INT_MAX, INT_MAX, true},
        KeyCase{"lowest_int_kept", INT_MIN, INT_MIN + 2, INT_MIN, true}),
    testing_named::CaseName());

} // namespace
