// The fast way to the traced points: its sine and cosine within the bound its
// margin is built on, the plain way taken for the points near a truncation
// boundary, and the same points as the plain way everywhere.
#include "curve/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using curve::CurveSettings;

#if defined(WYRENO_FAST_TRACE)

std::vector<curve::CurvePoint> PointsOf(int width, int height, const CurveSettings& settings,
                                        curve::TracePath path, curve::TraceCounts* counts)
{
    std::vector<curve::CurvePoint> points;
    curve::TraceCurve(width, height, settings, [&points](int x, int y) { points.push_back({x, y}); },
                      path, counts);
    return points;
}

// The fast sine and cosine's bound, plus the C library's own error (1 ulp).
constexpr double kAssumedDifference = curve::kFastSineCosineError + 0x1p-52;

TEST(FastSineCosine, StaysWithinTheBoundItsMarginAssumes)
{
    std::vector<double> angles;
    // Dense over the whole range, and right around the quadrant boundaries,
    // where the reduction is at its largest and the rounding of n can tip.
    constexpr double kSpacing = 0.0123456789;
    const auto dense = static_cast<long>(curve::kFastArgumentLimit / kSpacing);
    for (long i = 0; i < dense; ++i) {
        angles.push_back(static_cast<double>(i) * kSpacing);
    }
    for (int quarter = 1; quarter < 4 * 16384 / 3; quarter += 7) {
        const double boundary = quarter * curve::kPi / 4.0;
        for (const double offset : {-1e-9, 0.0, 1e-9}) {
            if (boundary + offset < curve::kFastArgumentLimit) {
                angles.push_back(boundary + offset);
            }
        }
    }
    angles.push_back(std::nextafter(curve::kFastArgumentLimit, 0.0));
    std::vector<double> sines(angles.size());
    std::vector<double> cosines(angles.size());
    curve::ComputeFastSinesCosines(angles.data(), sines.data(), cosines.data(),
                                   static_cast<int>(angles.size()));
    double worst = 0.0;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        worst = std::fmax(worst, std::fabs(sines[i] - curve::Sine(angles[i])));
        worst = std::fmax(worst, std::fabs(cosines[i] - curve::Cosine(angles[i])));
    }
    EXPECT_LE(worst, kAssumedDifference) << angles.size() << " angles";
}

// Points whose plain coordinate lies nearest a truncation boundary (found by
// tools/boundary_search), and the first points that the curve's own rules
// put just below or on the radius.
struct NearBoundary {
    int width;
    int height;
    CurveSettings settings;
    long index;
};

const NearBoundary kNearBoundary[] = {
    {600, 600, {11, 7, 50, 0}, 0},   // the sum just below 300: (599, 300)
    // The search's closest, each a few units in the last place of the figure's
    // size from an integer: the sweep starts at 6 pi as a float, 5e-8 past it.
    {1000, 1000, {9, 3, 50, 0}, 0},
    {600, 600, {9, 3, 50, 0}, 0},
    {1170, 2532, {15, 6, 50, 0}, 0},
    {641, 387, {6, 3, 50, 0}, 0},
    {3840, 2160, {15, 3, 100, 0}, 0},
    // Its closest past the start, within blocks that turn their first point.
    {1000, 1000, {3, 1, 50, 0}, 1047},
    {3840, 2160, {43, 39, 100, 0}, 4482},
    {1000, 1000, {50, 39, 1, 0}, 77387},
    {641, 387, {45, 26, 50, 0}, 17584},
};

TEST(FastTrace, TakesThePlainWayNearATruncationBoundary)
{
    for (const NearBoundary& near : kNearBoundary) {
        const int radius = std::min(near.width, near.height) / 2;
        const curve::TraceGeometry geometry = curve::ComputeGeometry(radius, near.settings);
        const curve::PointTerms terms{geometry.centreDistance, geometry.penDistance,
                                      geometry.spinRatio, radius};
        const std::string name = std::to_string(near.width) + "x" + std::to_string(near.height) +
                                 " " + std::to_string(near.settings.ringSize) + "/" +
                                 std::to_string(near.settings.wheelSize) + " " +
                                 std::to_string(near.settings.penPercent) + "% point " +
                                 std::to_string(near.index);
        // The blocks as the trace makes them, up to the one holding the point.
        curve::FastBlock block{};
        float angle = geometry.startAngle;
        long first = 0;
        int count = curve::FillSweeps(block, angle);
        while (first + count <= near.index && angle > 0.0F) {
            first += count;
            count = curve::FillSweeps(block, angle);
        }
        ASSERT_LT(near.index, first + count) << name;
        EXPECT_TRUE(curve::ComputeFastBlock(terms, block, count)) << name;
        EXPECT_GT(block.step, 0.0) << name << ": a block that turns its first point";
        EXPECT_NE(block.doubtful[near.index - first], 0) << name << ": the fast way should doubt it";
        // And alone, each lane's sine and cosine evaluated for it.
        curve::FastBlock alone{};
        alone.sweeps[0] = block.sweeps[near.index - first];
        EXPECT_TRUE(curve::ComputeFastBlock(terms, alone, 1)) << name;

        const auto fast =
            PointsOf(near.width, near.height, near.settings, curve::TracePath::Fast, nullptr);
        const auto plain =
            PointsOf(near.width, near.height, near.settings, curve::TracePath::Plain, nullptr);
        ASSERT_LT(near.index, static_cast<long>(fast.size())) << name;
        EXPECT_EQ(fast[near.index].x, plain[near.index].x) << name;
        EXPECT_EQ(fast[near.index].y, plain[near.index].y) << name;
    }
}

TEST(FastTrace, FillsTheSweepsTheSteppingGives)
{
    // Every wheel's start, and starts that cross powers of two and reach 0
    // within a block.
    std::vector<float> starts;
    for (int wheel = 1; wheel <= curve::kMaxRing; ++wheel) {
        starts.push_back(curve::StoreFloat(2.0 * wheel * curve::kPi));
    }
    for (const float start : {1.0F, 0.1F, 0.0031F, 0.003F, 2.001F, 600.5F}) {
        starts.push_back(start);
    }
    long stepped = 0;
    for (const float start : starts) {
        std::vector<double> serial;
        float angle = start;
        while (angle > 0.0F) {
            serial.push_back(angle);
            angle = curve::NextAngle(angle);
        }
        std::vector<double> filled;
        curve::FastBlock block{};
        angle = start;
        while (angle > 0.0F) {
            const int count = curve::FillSweeps(block, angle);
            ASSERT_GT(count, 0) << start;
            filled.insert(filled.end(), block.sweeps, block.sweeps + count);
            for (int k = count; k < curve::kFastBlock; ++k) {
                ASSERT_EQ(block.sweeps[k], 0.0) << start;
            }
            stepped += block.step > 0.0 ? 1 : 0;
        }
        ASSERT_EQ(filled, serial) << "from " << start;
    }
    EXPECT_GT(stepped, 0) << "no block fell by one step";
}

TEST(FastTrace, GivesThePlainPointsAndCountsItsPlainOnes)
{
    const CurveSettings settingsList[] = {
        {50, 49, 100, 0}, {11, 7, 50, 0}, {11, 10, 1, 0}, {2, 1, 100, 0}, {37, 12, 73, 0}, {14, 7, 50, 0},
    };
    const int sizes[][2] = {{1000, 1000}, {20, 100}, {641, 387}, {1170, 2532}};
    long plainPoints = 0;
    for (const CurveSettings& settings : settingsList) {
        for (const auto& size : sizes) {
            curve::TraceCounts fastCounts;
            curve::TraceCounts plainCounts;
            const auto fast = PointsOf(size[0], size[1], settings, curve::TracePath::Fast, &fastCounts);
            const auto plain = PointsOf(size[0], size[1], settings, curve::TracePath::Plain, &plainCounts);
            ASSERT_EQ(fast.size(), plain.size());
            for (std::size_t i = 0; i < fast.size(); ++i) {
                ASSERT_TRUE(fast[i].x == plain[i].x && fast[i].y == plain[i].y)
                    << settings.ringSize << "/" << settings.wheelSize << " point " << i;
            }
            EXPECT_EQ(fastCounts.points, static_cast<long>(fast.size()));
            EXPECT_EQ(plainCounts.plainPoints, plainCounts.points);
            // The plain way is the exception.
            EXPECT_LT(fastCounts.plainPoints * 50, fastCounts.points);
            if (fastCounts.plainPoints > 0) {
                EXPECT_GE(fastCounts.firstPlainPoint, 0);
            }
            plainPoints += fastCounts.plainPoints;
        }
    }
    EXPECT_GT(plainPoints, 0) << "no point took the plain way: the fallback is never exercised";
}

#else

TEST(FastTrace, IsSwitchedOff)
{
    GTEST_SKIP() << "built with WYRENO_FAST_TRACE off: every trace takes the plain way";
}

#endif

}  // namespace
