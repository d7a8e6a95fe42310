// The point store of a line series: where Add puts a point, that every point keeps its label and
// colour, the queries, the strong guarantee when memory runs out, and the memory per point.
#include "support/named.h"
#include "support/pointreference.h"
#include "toolkit/points/faultinjection.h"
#include "toolkit/points/pointstore.h"

#include "curves/curves.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Every allocation of this program goes through here, so a test can make the n-th one from now
// fail and see what the store does when memory runs out at that exact step.
namespace {
int g_allocationsBeforeFailure = -1; // -1: no failure armed
long g_allocationCount = 0;

// Out of line, so that the compiler does not pair the malloc and free across the replaceable
// operators and warn about a mismatch that is not one.
[[gnu::noinline]] void* Acquire(std::size_t size) {
    ++g_allocationCount;
    if (g_allocationsBeforeFailure >= 0 && g_allocationsBeforeFailure-- == 0) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void Release(void* p) noexcept {
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    return Acquire(size);
}
void* operator new[](std::size_t size) {
    return Acquire(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace {

using toolkit::PointStore;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr TColor kPalette[] = {clRed, clBlue, clGreen, clWhite};

using testing_points::Point;
using testing_points::Reference;

// The tables of cases below print as their names.
using testing_named::PrintTo;

// Everything the store shows: its points, read both through ForEach and position by position.
std::vector<Point> Contents(const PointStore& store) {
    std::vector<Point> points;
    store.ForEach(0, store.Count(), [&](int pos, double x, double y, TColor colour) {
        EXPECT_EQ(pos, static_cast<int>(points.size()));
        points.push_back({x, y, std::string(store.Label(pos)), colour});
    });
    EXPECT_EQ(static_cast<int>(points.size()), store.Count());
    for (int pos = 0; pos < store.Count(); pos += 97) {
        EXPECT_EQ(
            (Point{store.X(pos), store.Y(pos), std::string(store.Label(pos)), store.Colour(pos)}),
            points[pos])
            << "at " << pos;
    }
    return points;
}

// A target of the sampling run that adds to a PointStore, recording the positions returned.
struct StoreTarget {
    PointStore& store;
    std::vector<int> positions;

    int AddPoint(double x, double y, std::string_view label, TColor colour) {
        positions.push_back(store.Add(x, y, label, colour));
        return positions.back();
    }
};

// ---- the insertion rule

struct InsertionCase {
    const char* name;
    std::vector<std::pair<double, int>> groups; // existing x values, each repeated `second` times
    double x;
    int position;
};

class InsertionRule : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(InsertionRule, PutsThePointAfterEveryXNotAboveIt) {
    const InsertionCase& c = GetParam();
    PointStore store;
    std::vector<double> xs;
    for (const auto& [value, count] : c.groups) {
        for (int i = 0; i < count; ++i) {
            store.Add(value, 0.0, "", clRed);
            xs.push_back(value);
        }
    }
    EXPECT_EQ(store.Add(c.x, 1.0, "new", clBlue), c.position);
    xs.insert(xs.begin() + c.position, c.x);

    ASSERT_EQ(store.Count(), static_cast<int>(xs.size()));
    for (int pos = 0; pos < store.Count(); ++pos) {
        EXPECT_EQ(store.X(pos), xs[pos]) << "at " << pos;
        const bool isNew = pos == c.position;
        EXPECT_EQ(store.Y(pos), isNew ? 1.0 : 0.0) << "at " << pos;
        EXPECT_EQ(store.Label(pos), isNew ? "new" : "") << "at " << pos;
        EXPECT_EQ(store.Colour(pos), isNew ? clBlue : clRed) << "at " << pos;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertionRule,
    ::testing::Values(
        InsertionCase{"empty_store", {}, 5.0, 0},
        InsertionCase{"before_all", {{1, 1}, {2, 1}, {3, 1}}, 0.5, 0},
        InsertionCase{"after_all", {{1, 1}, {2, 1}, {3, 1}}, 4.0, 3},
        InsertionCase{"equal_to_last", {{1, 1}, {2, 1}, {3, 1}}, 3.0, 3},
        InsertionCase{"equal_to_existing_goes_after_them", {{1, 1}, {2, 2}, {3, 1}}, 2.0, 3},
        InsertionCase{"between", {{1, 1}, {3, 1}}, 2.0, 1},
        InsertionCase{"equal_to_the_first", {{1, 1}, {2, 1}}, 1.0, 1},
        InsertionCase{"many_equals", {{2, 5}}, 2.0, 5},
        InsertionCase{"negative_zero_equals_zero", {{-1, 1}, {0.0, 2}, {1, 1}}, -0.0, 3},
        InsertionCase{"minus_infinity_first", {{1, 2}}, -kInf, 0},
        InsertionCase{"plus_infinity_last", {{1, 2}}, kInf, 2},
        // Runs of equal x longer than the store's pages and page groups: the rule must hold
        // across their boundaries.
        InsertionCase{"after_a_long_run", {{1, 300}, {2, 1500}, {3, 300}}, 2.0, 1800},
        InsertionCase{"before_a_long_run", {{1, 300}, {2, 1500}, {3, 300}}, 1.5, 300},
        InsertionCase{"after_a_very_long_run", {{1, 300}, {2, 20000}, {3, 300}}, 2.0, 20300},
        InsertionCase{"before_a_very_long_run", {{1, 300}, {2, 20000}, {3, 300}}, 1.5, 300},
        InsertionCase{"after_a_very_long_run_at_the_end", {{1, 300}, {2, 20000}}, 2.0, 20300},
        InsertionCase{"before_everything_very_long", {{2, 20000}}, 1.0, 0}),
    testing_named::CaseName());

// ---- labels and colours stay with their points

TEST(PointStoreLabels, LabelsAndColoursMoveWithTheirPointsThroughShiftsAndSplits) {
    // y identifies a point; label and colour are functions of it. x values come in a scattered
    // order so that inserts land all over the series and split its pages and groups many times.
    auto labelOf = [](int id) {
        return id % 7 == 0 ? "point " + std::to_string(id) : "";
    };
    auto colourOf = [](int id) {
        return kPalette[(id / 40 + id % 11 / 10) % 4];
    };
    PointStore store;
    auto add = [&](int id, double x) {
        store.Add(x, id, labelOf(id), colourOf(id));
    };
    auto check = [&] {
        const std::vector<Point> points = Contents(store);
        for (int pos = 0; pos < store.Count(); ++pos) {
            const int id = static_cast<int>(points[pos].y);
            ASSERT_EQ(points[pos].label, labelOf(id)) << "at " << pos;
            ASSERT_EQ(points[pos].colour, colourOf(id)) << "at " << pos;
            if (pos > 0) {
                ASSERT_LE(points[pos - 1].x, points[pos].x) << "at " << pos;
            }
        }
    };
    int id = 0;
    for (; id < 20000; ++id) {
        add(id, (id * 7919) % 20011); // distinct x in a scattered order
    }
    check();
    // Everything shifts right: inserts in front of all points, then into the middle.
    for (int i = 0; i < 5000; ++i, ++id) {
        add(id, -1.0 - (i % 300) * 0.001);
    }
    for (int i = 0; i < 5000; ++i, ++id) {
        add(id, 10000.5);
    }
    check();
}

// ---- extremes

struct ExtremesCase {
    const char* name;
    std::vector<std::pair<double, double>> points; // (x, y) in the order added
    double minX;
    double maxX;
    bool hasFiniteY;
    double minY;
    double maxY;
};

class Extremes : public ::testing::TestWithParam<ExtremesCase> {};

TEST_P(Extremes, AreThoseOfAllXAndOfTheFiniteY) {
    const ExtremesCase& c = GetParam();
    PointStore store;
    for (const auto& [x, y] : c.points) {
        store.Add(x, y, "", clRed);
    }
    EXPECT_EQ(store.MinX(), c.minX);
    EXPECT_EQ(store.MaxX(), c.maxX);
    ASSERT_EQ(store.HasFiniteY(), c.hasFiniteY);
    if (c.hasFiniteY) {
        EXPECT_EQ(store.MinY(), c.minY);
        EXPECT_EQ(store.MaxY(), c.maxY);
    }
    const PointStore::Summary all = store.Summarize(0, store.Count());
    const bool allFinite = std::all_of(c.points.begin(), c.points.end(),
                                       [](const auto& p) { return std::isfinite(p.second); });
    EXPECT_EQ(all.allFinite, allFinite);
    ASSERT_EQ(all.minYPos >= 0, c.hasFiniteY);
    if (c.hasFiniteY) {
        EXPECT_EQ(store.Y(all.minYPos), c.minY);
        EXPECT_EQ(store.Y(all.maxYPos), c.maxY);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Extremes,
    ::testing::Values(
        ExtremesCase{"one_point", {{2, 3}}, 2, 2, true, 3, 3},
        ExtremesCase{"unordered", {{5, 1}, {-2, -4}, {9, 8}, {0, 2}}, -2, 9, true, -4, 8},
        ExtremesCase{"only_nan_y", {{1, kNaN}, {2, kNaN}}, 1, 2, false, 0, 0},
        ExtremesCase{"only_infinite_y", {{1, kInf}, {2, -kInf}, {3, kNaN}}, 1, 3, false, 0, 0},
        ExtremesCase{"infinities_do_not_count",
                     {{1, kInf}, {2, 2}, {3, -kInf}, {4, -1}, {5, kNaN}},
                     1,
                     5,
                     true,
                     -1,
                     2},
        ExtremesCase{"finite_after_nan", {{1, kNaN}, {0, 7}}, 0, 1, true, 7, 7},
        ExtremesCase{"infinite_x", {{-kInf, 1}, {kInf, 2}, {0, 3}}, -kInf, kInf, true, 1, 3}),
    testing_named::CaseName());

TEST(PointStoreExtremes, FollowEveryAddAcrossManyPages) {
    PointStore store;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1000, 1000);
    double minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
    for (int i = 0; i < 5000; ++i) {
        const double x = value(rng);
        const double y = i % 10 == 9 ? kInf : value(rng) * (i / 1000 + 1);
        store.Add(x, y, "", clRed);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        if (std::isfinite(y)) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        ASSERT_EQ(store.MinX(), minX);
        ASSERT_EQ(store.MaxX(), maxX);
        ASSERT_EQ(store.MinY(), minY);
        ASSERT_EQ(store.MaxY(), maxY);
    }
}

// ---- against a plain sorted vector

// How a PointSource picks its points.
struct SourceProfile {
    enum class Xs {
        Mixed,          // mostly a coarse grid (many equal x), some anywhere, bursts of one x
        Ascending,      // each x a few times, in ascending order
        Descending,     // each x a few times, in descending order
        RepeatedRuns,   // 0, 0.01, ..., 6.28 over and over, as the sampling runs add them
        AscendingBursts // ascending stretches from anywhere, in strides that keep changing
    };
    enum class Ys {
        Noise,       // anywhere in [-1000, 1000]
        Trend,       // new extremes all the time, alternately high and low
        NanStretches // noise, with long stretches of NaN
    };
    const char* name;
    Xs xs;
    Ys ys;
    int nonFinitePer100k; // chance of a NaN or infinite y outside the stretches
    double regionWidth;   // colours are constant over x regions this wide, with rare exceptions
};

class PointSource {
public:
    explicit PointSource(const SourceProfile& profile, unsigned seed)
        : m_profile(profile)
        , m_rng(seed) {}

    Point Next() {
        const double x = NextX();
        const bool exception = Uniform(0, 999) < 3; // rarely enough that most pages stay uniform
        Point p{x, NextY(), "", exception ? kPalette[Uniform(0, 3)] : RegionColour(x)};
        if (Uniform(0, 99) < 4) {
            p.label = "label " + std::to_string(m_count);
        }
        ++m_count;
        return p;
    }

private:
    using Xs = SourceProfile::Xs;
    using Ys = SourceProfile::Ys;

    double NextX() {
        switch (m_profile.xs) {
        case Xs::Ascending:
            return m_count / 3;
        case Xs::Descending:
            return -(m_count / 2);
        case Xs::RepeatedRuns:
            return m_count % 629 * 0.01;
        case Xs::AscendingBursts:
            return NextAscendingX();
        case Xs::Mixed:
            break;
        }
        if (m_burstLeft > 0) {
            --m_burstLeft;
            return m_burstX;
        }
        const int kind = Uniform(0, 999);
        if (kind < 3) {
            m_burstLeft = Uniform(100, 1200);
            m_burstX = Uniform(0, 299);
            return m_burstX;
        }
        if (kind < 100) {
            return std::uniform_real_distribution<double>(-10, 310)(m_rng);
        }
        return Uniform(0, 299);
    }

    // Stretches of 1 to 3000 ascending x from a random start, each step one of a few strides
    // (0: an equal x), now and then a far jump on within the stretch, or back.
    double NextAscendingX() {
        if (m_burstLeft == 0) {
            m_burstLeft = Uniform(1, 3000);
            m_burstX = Uniform(-20, 320);
            m_stride = kStrides[Uniform(0, 4)];
        }
        --m_burstLeft;
        const int kind = Uniform(0, 999);
        if (kind < 20) {
            m_stride = kStrides[Uniform(0, 4)];
        } else if (kind < 22) {
            m_burstX += Uniform(50, 200); // far on: beyond the next group of pages, often
        } else if (kind < 24) {
            m_burstX -= Uniform(1, 50); // back: the stretch is broken
        }
        m_burstX += m_stride;
        return m_burstX;
    }
    static constexpr std::array<double, 5> kStrides = {0.0, 0.001, 0.01, 0.37, 3.0};

    double NextY() {
        if (m_profile.ys == Ys::NanStretches && m_count / 700 % 5 == 2) {
            return kNaN;
        }
        const int kind = Uniform(0, 99999);
        if (kind < m_profile.nonFinitePer100k) {
            return kind % 3 == 0 ? kNaN : (kind % 3 == 1 ? kInf : -kInf);
        }
        const double noise = std::uniform_real_distribution<double>(-1e3, 1e3)(m_rng);
        if (m_profile.ys == Ys::Trend) {
            return (m_count % 2 == 0 ? 1 : -1) * (1e3 + m_count) + noise * 0.5;
        }
        return noise;
    }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    TColor RegionColour(double x) const {
        return kPalette[static_cast<long>(std::floor(x / m_profile.regionWidth)) % 2 != 0 ? 1 : 0];
    }

    SourceProfile m_profile;
    std::mt19937 m_rng;
    int m_count = 0;
    int m_burstLeft = 0;
    double m_burstX = 0;
    double m_stride = 0;
};

class AgainstReference : public ::testing::TestWithParam<SourceProfile> {
protected:
    void CheckSummaries(int queries) {
        const int n = m_ref.Count();
        for (int q = 0; q < queries; ++q) {
            // Lengths from a few points (within a page) to the whole series.
            const int length =
                std::min(n, Uniform(0, 3) == 0 ? Uniform(0, 20) : 1 << Uniform(0, 16));
            const int first = Uniform(0, n - length);
            CheckSummary(first, first + length);
        }
        CheckSummary(0, n);
    }

    void CheckSummary(int first, int last) {
        const PointStore::Summary s = m_store.Summarize(first, last);
        bool anyFinite = false;
        double minY = kInf, maxY = -kInf;
        bool allFinite = true, uniform = true;
        for (int pos = first; pos < last; ++pos) {
            const Point& p = m_ref.At(pos);
            allFinite = allFinite && std::isfinite(p.y);
            uniform = uniform && p.colour == m_ref.At(first).colour;
            if (std::isfinite(p.y)) {
                anyFinite = true;
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        SCOPED_TRACE("range " + std::to_string(first) + ".." + std::to_string(last));
        EXPECT_EQ(s.allFinite, allFinite);
        EXPECT_EQ(s.uniformColour, uniform);
        ASSERT_EQ(s.minYPos >= 0, anyFinite);
        ASSERT_EQ(s.maxYPos >= 0, anyFinite);
        if (anyFinite) {
            EXPECT_THAT(s.minYPos, ::testing::AllOf(::testing::Ge(first), ::testing::Lt(last)));
            EXPECT_THAT(s.maxYPos, ::testing::AllOf(::testing::Ge(first), ::testing::Lt(last)));
            EXPECT_EQ(m_store.Y(s.minYPos), minY);
            EXPECT_EQ(m_store.Y(s.maxYPos), maxY);
        }
    }

    void CheckSearches(int queries) {
        const int n = m_ref.Count();
        const double width = GetParam().regionWidth;
        for (int q = 0; q < queries; ++q) {
            // x values present (often many times), values between them, and beyond either end.
            const double a = m_ref.At(Uniform(0, n - 1)).x;
            const double b = m_ref.At(Uniform(0, n - 1)).x;
            const double ends[] = {m_ref.At(0).x - 1, m_ref.At(n - 1).x + 1};
            const double v = q % 3 == 0 ? a : (q % 3 == 1 ? (a + b) / 2 : ends[q % 2]);
            EXPECT_EQ(m_store.LowerBound(v), m_ref.PartitionPoint([v](double x) { return x < v; }))
                << v;
            EXPECT_EQ(m_store.UpperBound(v), m_ref.PartitionPoint([v](double x) { return x <= v; }))
                << v;
            auto before = [v, width](double x) {
                return std::floor(x / width) < std::floor(v / width);
            };
            EXPECT_EQ(m_store.PartitionPoint(before), m_ref.PartitionPoint(before)) << v;
        }
    }

    void CheckForEachRanges(int queries) {
        const std::vector<Point> all = m_ref.Contents();
        for (int q = 0; q < queries; ++q) {
            const int first = Uniform(0, m_ref.Count());
            const int last = std::min(m_ref.Count(), first + Uniform(0, 2000));
            int expected = first;
            m_store.ForEach(first, last, [&](int pos, double x, double y, TColor colour) {
                ASSERT_EQ(pos, expected++);
                EXPECT_EQ((Point{x, y, all[pos].label, colour}), all[pos]) << "at " << pos;
            });
            EXPECT_EQ(expected, last);
        }
    }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    PointStore m_store;
    Reference m_ref;
    std::mt19937 m_rng{12345};
};

TEST_P(AgainstReference, AgreesAtEveryStepOfManyInserts) {
    PointSource source(GetParam(), 2024);
    for (int i = 1; i <= 40000; ++i) {
        Point p = source.Next();
        const int pos = m_store.Add(p.x, p.y, p.label, p.colour);
        ASSERT_EQ(pos, m_ref.Add(std::move(p))) << "insert " << i;
        if (i % 2000 == 0 || i == 100 || i == 1000) {
            SCOPED_TRACE("after " + std::to_string(i) + " inserts");
            ASSERT_EQ(Contents(m_store), m_ref.Contents());
            CheckSummaries(60);
            CheckSearches(40);
            CheckForEachRanges(5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AgainstReference,
    ::testing::Values(SourceProfile{"mixed_noise", SourceProfile::Xs::Mixed,
                                    SourceProfile::Ys::Noise, 3000, 60},
                      // So rare that most pages and groups are all finite until one arrives.
                      SourceProfile{"mixed_trend_rare_nan", SourceProfile::Xs::Mixed,
                                    SourceProfile::Ys::Trend, 10, 60},
                      SourceProfile{"ascending_nan_stretches", SourceProfile::Xs::Ascending,
                                    SourceProfile::Ys::NanStretches, 0, 1000},
                      SourceProfile{"descending_trend", SourceProfile::Xs::Descending,
                                    SourceProfile::Ys::Trend, 0, 1000},
                      SourceProfile{"repeated_runs_trend", SourceProfile::Xs::RepeatedRuns,
                                    SourceProfile::Ys::Trend, 10, 1.5},
                      SourceProfile{"repeated_runs_nan_stretches", SourceProfile::Xs::RepeatedRuns,
                                    SourceProfile::Ys::NanStretches, 0, 1.5},
                      SourceProfile{"ascending_bursts_noise", SourceProfile::Xs::AscendingBursts,
                                    SourceProfile::Ys::Noise, 100, 7}),
    testing_named::CaseName());

struct ColourPeriodCase {
    const char* name;
    int period;    // the colour changes every `period` positions
    bool shuffled; // added in a scattered order of x rather than ascending
};

class SummaryColours : public ::testing::TestWithParam<ColourPeriodCase> {};

// Periods from one point to several page groups, some of them powers of two so that stretches
// of one colour can fill whole pages and groups exactly and neighbouring ones differ only in
// colour.
TEST_P(SummaryColours, AreUniformExactlyWhenTheRangeStaysInOneStretch) {
    const ColourPeriodCase& c = GetParam();
    constexpr int kCount = 40000;
    auto colourAt = [&](int pos) {
        return (pos / c.period) % 2 == 0 ? clRed : clBlue;
    };
    PointStore store;
    for (int i = 0; i < kCount; ++i) {
        const int pos = c.shuffled ? (i * 7919) % kCount : i;
        store.Add(pos, 0, "", colourAt(pos));
    }
    std::mt19937 rng(c.period);
    std::vector<std::pair<int, int>> ranges = {{0, kCount}};
    for (int k = c.period; k < kCount; k += c.period) {
        ranges.push_back({k - c.period, k}); // exactly one stretch
        ranges.push_back({k - 1, k + 1});    // straddling a change
    }
    for (int q = 0; q < 300; ++q) {
        const int first = std::uniform_int_distribution<int>(0, kCount - 1)(rng);
        const int length = std::uniform_int_distribution<int>(1, 1 << (q % 14))(rng);
        ranges.push_back({first, std::min(kCount, first + length)});
    }
    for (const auto& [first, last] : ranges) {
        const bool uniform = first / c.period == (last - 1) / c.period;
        ASSERT_EQ(store.Summarize(first, last).uniformColour, uniform)
            << "range " << first << ".." << last;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryColours,
                         ::testing::Values(ColourPeriodCase{"every_point", 1, false},
                                           ColourPeriodCase{"every_7", 7, true},
                                           ColourPeriodCase{"every_256", 256, false},
                                           ColourPeriodCase{"every_512", 512, false},
                                           ColourPeriodCase{"every_1000_shuffled", 1000, true},
                                           ColourPeriodCase{"every_1024", 1024, false},
                                           ColourPeriodCase{"every_2048_shuffled", 2048, true},
                                           ColourPeriodCase{"every_4000", 4000, false},
                                           ColourPeriodCase{"every_4096", 4096, false},
                                           ColourPeriodCase{"every_8192", 8192, false},
                                           ColourPeriodCase{"every_5000_shuffled", 5000, true}),
                         testing_named::CaseName());

// ---- the sampling run's pattern

TEST(PointStoreSampling, TwoRunsLeaveEachAbscissaTwiceSideBySide) {
    InitRange();
    PointStore function;
    PointStore derivative;
    StoreTarget f{function, {}};
    StoreTarget d{derivative, {}};
    SampleCurves(f, d);
    const std::vector<Point> once = Contents(function);
    ASSERT_EQ(once.size(), 629U);
    f.positions.clear();
    d.positions.clear();
    SampleCurves(f, d);

    for (const StoreTarget* target : {&f, &d}) {
        ASSERT_EQ(target->store.Count(), 1258);
        // The k-th point of the second run lands right after its twin from the first.
        for (int k = 0; k < 629; ++k) {
            ASSERT_EQ(target->positions[k], 2 * k + 1) << "point " << k;
        }
        const std::vector<Point> twice = Contents(target->store);
        for (int k = 0; k < 629; ++k) {
            EXPECT_EQ(twice[2 * k], twice[2 * k + 1]) << "abscissa " << k;
            if (k > 0) {
                EXPECT_LT(twice[2 * k - 1].x, twice[2 * k].x) << "abscissa " << k;
            }
        }
    }
    EXPECT_EQ(Contents(function)[2 * 5], once[5]);
    EXPECT_TRUE(function.Summarize(0, 1258).uniformColour);
    EXPECT_EQ(function.Colour(0), clRed);
    EXPECT_EQ(derivative.Colour(1257), clBlue);
}

TEST(PointStoreMemory, StaysWithin17BytesPerPointOverAThousandSamplingRuns) {
    InitRange();
    PointStore function;
    PointStore derivative;
    StoreTarget f{function, {}};
    StoreTarget d{derivative, {}};
    for (int run = 0; run < 1000; ++run) {
        SampleCurves(f, d);
        f.positions.clear();
        d.positions.clear();
    }
    for (const PointStore* store : {&function, &derivative}) {
        ASSERT_EQ(store->Count(), 629000);
        const double perPoint = static_cast<double>(store->MemoryBytes()) / store->Count();
        EXPECT_LE(perPoint, 17.0);
        EXPECT_GE(perPoint, 16.0); // the two doubles are always held
    }
}

// ---- running out of memory

// Patterns of insertion that take the store through its different paths: scattered (inserts
// all over, splits), ascending (new pages at the end), descending (always in front), and the
// sampling run's repeated abscissae.
struct PatternCase {
    const char* name;
    double (*x)(int i);
};

class OutOfMemory : public ::testing::TestWithParam<PatternCase> {
protected:
    void TearDown() override { g_allocationsBeforeFailure = -1; }
};

// Makes each Add fail at its first allocation, then its second, and so on until it succeeds:
// every failure must leave the store exactly as it was, and the final success must give the
// normal result.
TEST_P(OutOfMemory, EveryFailedAllocationLeavesTheStoreUnchanged) {
    PointStore store;
    Reference ref;
    long failures = 0;
    long mostAllocations = 0;
    for (int i = 0; i < 12000; ++i) {
        const double x = GetParam().x(i);
        const std::string label = i % 5 == 0 ? "label " + std::to_string(i) : "";
        const TColor colour = kPalette[i / 100 % 3 + (i % 13 == 0 ? 1 : 0)];
        const std::vector<Point> before = i % 25 == 0 ? Contents(store) : std::vector<Point>{};
        const std::size_t memoryBefore = store.MemoryBytes();
        for (int failAt = 0;; ++failAt) {
            const long allocationsBefore = g_allocationCount;
            g_allocationsBeforeFailure = failAt;
            try {
                const int pos = store.Add(x, i, label, colour);
                g_allocationsBeforeFailure = -1;
                mostAllocations = std::max(mostAllocations, g_allocationCount - allocationsBefore);
                ASSERT_EQ(pos, ref.Add({x, static_cast<double>(i), label, colour}));
                break;
            } catch (const std::bad_alloc&) {
                g_allocationsBeforeFailure = -1;
                ++failures;
                ASSERT_EQ(store.MemoryBytes(), memoryBefore) << "add " << i << " fail " << failAt;
                ASSERT_EQ(store.Count(), ref.Count());
                if (!before.empty()) {
                    ASSERT_EQ(Contents(store), before) << "add " << i << " fail " << failAt;
                }
            }
        }
    }
    EXPECT_EQ(Contents(store), ref.Contents());
    // Labels and colour changes make many Adds allocate; splits and new pages several times.
    EXPECT_GT(failures, 1000);
    EXPECT_GE(mostAllocations, 4);
}

double Scattered(int i) {
    return (i * 7919) % 5999 * 0.5;
}
double Ascending(int i) {
    return i * 0.25;
}
double Descending(int i) {
    return -i * 0.25;
}
double RepeatedRuns(int i) {
    return i % 629 * 0.01;
}

INSTANTIATE_TEST_SUITE_P(Patterns, OutOfMemory,
                         ::testing::Values(PatternCase{"scattered", Scattered},
                                           PatternCase{"ascending", Ascending},
                                           PatternCase{"descending", Descending},
                                           PatternCase{"repeated_runs", RepeatedRuns}),
                         testing_named::CaseName());

// The points one sampling run gives each series, and the store contents they lead to.
struct RecordedRun {
    struct Recorder {
        std::vector<Point> points;
        int AddPoint(double x, double y, std::string_view label, TColor colour) {
            points.push_back({x, y, std::string(label), colour});
            return static_cast<int>(points.size()) - 1;
        }
    };
    Recorder function;
    Recorder derivative;

    // Series 0 (function) or 1 (derivative) after `runs` whole runs and `extra` further points.
    std::vector<Point> Expected(int series, int runs, int extra) const {
        const std::vector<Point>& points = (series == 0 ? function : derivative).points;
        Reference ref;
        for (int run = 0; run < runs; ++run) {
            for (const Point& p : points) {
                ref.Add(p);
            }
        }
        for (int i = 0; i < extra; ++i) {
            ref.Add(points[i]);
        }
        return ref.Contents();
    }
};

struct FailureCase {
    const char* name;
    int runsBefore; // complete sampling runs before the one that fails
    int addsBefore; // Adds of the failing run that succeed, counting both series
};

class FailedSamplingRun : public ::testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { toolkit::testing::ClearAddFailure(); }
};

TEST_P(FailedSamplingRun, StopsAtTheFailingAddAndKeepsWhatWasAdded) {
    const FailureCase& c = GetParam();
    InitRange();
    PointStore function, derivative;
    StoreTarget f{function, {}};
    StoreTarget d{derivative, {}};
    for (int run = 0; run < c.runsBefore; ++run) {
        SampleCurves(f, d);
    }
    toolkit::testing::FailAddAfter(c.addsBefore);
    EXPECT_THROW(SampleCurves(f, d), std::bad_alloc);

    // The run's Adds alternate function, derivative, function, ...: what the stores hold must be
    // the earlier runs plus exactly the Adds before the failure, nothing half-added.
    const int functionAdds = (c.addsBefore + 1) / 2;
    const int derivativeAdds = c.addsBefore / 2;
    RecordedRun run;
    SampleCurves(run.function, run.derivative);
    EXPECT_EQ(Contents(function), run.Expected(0, c.runsBefore, functionAdds));
    EXPECT_EQ(Contents(derivative), run.Expected(1, c.runsBefore, derivativeAdds));

    // The hook fired once: the next run goes through.
    EXPECT_NO_THROW(SampleCurves(f, d));
    EXPECT_EQ(function.Count(), 629 * (c.runsBefore + 1) + functionAdds);
    EXPECT_EQ(derivative.Count(), 629 * (c.runsBefore + 1) + derivativeAdds);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSamplingRun,
                         ::testing::Values(FailureCase{"first_add_of_the_first_run", 0, 0},
                                           FailureCase{"first_derivative_add", 0, 1},
                                           FailureCase{"middle_of_the_first_run", 0, 600},
                                           FailureCase{"last_derivative_add", 0, 1257},
                                           FailureCase{"middle_of_the_third_run", 2, 777}),
                         testing_named::CaseName());

TEST(PointStoreFaultHook, ClearedHookLetsEveryAddThrough) {
    PointStore store;
    toolkit::testing::FailAddAfter(2);
    toolkit::testing::ClearAddFailure();
    for (int i = 0; i < 10; ++i) {
        EXPECT_NO_THROW(store.Add(i, i, "", clRed));
    }
    EXPECT_EQ(store.Count(), 10);
}

// ---- refused input and bad positions

TEST(PointStoreErrors, NanXIsRefusedAndChangesNothing) {
    PointStore store;
    store.Add(1, 1, "a", clRed);
    store.Add(2, 2, "", clBlue);
    const std::vector<Point> before = Contents(store);
    EXPECT_THROW(store.Add(kNaN, 3, "b", clRed), std::invalid_argument);
    EXPECT_THROW(store.Add(-kNaN, 3, "", clRed), std::invalid_argument);
    EXPECT_EQ(Contents(store), before);

    PointStore empty;
    EXPECT_THROW(empty.Add(kNaN, 0, "", clRed), std::invalid_argument);
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty.MemoryBytes(), 0U);
}

TEST(PointStoreErrors, PositionsAndRangesOutsideTheStoreAreRefused) {
    PointStore store;
    for (int i = 0; i < 1000; ++i) {
        store.Add(i, i, "", clRed);
    }
    for (int pos : {-1, 1000, std::numeric_limits<int>::min()}) {
        EXPECT_THROW(store.X(pos), std::out_of_range) << pos;
        EXPECT_THROW(store.Y(pos), std::out_of_range) << pos;
        EXPECT_THROW(store.Label(pos), std::out_of_range) << pos;
        EXPECT_THROW(store.Colour(pos), std::out_of_range) << pos;
    }
    auto visit = [](int, double, double, TColor) {
    };
    EXPECT_THROW(store.Summarize(-1, 5), std::out_of_range);
    EXPECT_THROW(store.Summarize(990, 1001), std::out_of_range);
    EXPECT_THROW(store.ForEach(-1, 5, visit), std::out_of_range);
    EXPECT_THROW(store.ForEach(0, 1001, visit), std::out_of_range);

    // Empty and reversed ranges hold nothing.
    int visits = 0;
    store.ForEach(7, 7, [&](int, double, double, TColor) { ++visits; });
    store.ForEach(9, 3, [&](int, double, double, TColor) { ++visits; });
    EXPECT_EQ(visits, 0);
    const PointStore::Summary none = store.Summarize(5, 5);
    EXPECT_EQ(none.minYPos, -1);
    EXPECT_EQ(none.maxYPos, -1);
    EXPECT_TRUE(none.allFinite);
    EXPECT_TRUE(none.uniformColour);
}

// ---- moving

TEST(PointStoreMove, MovesThePointsAndLeavesAnEmptyUsableStore) {
    PointStore a;
    for (int i = 0; i < 2000; ++i) {
        a.Add(i % 100, i, i % 3 == 0 ? "x" : "", kPalette[i % 2]);
    }
    const std::vector<Point> contents = Contents(a);
    PointStore b(std::move(a));
    EXPECT_EQ(Contents(b), contents);
    EXPECT_EQ(a.Count(), 0); // NOLINT(bugprone-use-after-move): a moved-from store is empty
    EXPECT_EQ(a.LowerBound(5), 0);
    EXPECT_EQ(a.Add(3, 4, "y", clRed), 0);
    a = std::move(b);
    EXPECT_EQ(Contents(a), contents);
}

} // namespace
