/*
 * Tests for the curve tracer: kAngleStep's exact float bits, ComputeGeometry's per-quantity float
 * rounding, and TraceCurve's point count, first point, result and reach for known settings and
 * client sizes. Trace runs TraceCurve with a callback that folds every point into a Summary, so
 * each case can check count, first point and bounding box from a single pass. The cases compare
 * bit patterns wherever a float's last bit matters.
 */
#include "curve/trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using curve::CurveSettings;

// Copies the float's bytes rather than casting, so that two floats one unit apart in the last
// place (0x3CA72F00 against 0x3CA72F05) compare unequal where a float comparison with tolerance
// would not.
std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The minima start at 1 << 30 and the maxima at -1 so the first point sets all four; with no
// points, first stays {-1, -1} and count stays 0.
struct Summary {
    long count = 0;
    curve::CurvePoint first{-1, -1};
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// The tracer's return value goes out through result, while the summary is built by the callback,
// which captures it by reference.
Summary Trace(int width, int height, const CurveSettings& settings, int* result)
{
    Summary summary;
    *result = curve::TraceCurve(width, height, settings, [&summary](int x, int y) {
        if (summary.count == 0) {
            summary.first = {x, y};
        }
        ++summary.count;
        summary.minX = std::min(summary.minX, x);
        summary.minY = std::min(summary.minY, y);
        summary.maxX = std::max(summary.maxX, x);
        summary.maxY = std::max(summary.maxY, y);
    });
    return summary;
}

TEST(AngleStep, HasTheExactBitPattern)
{
    EXPECT_EQ(Bits(curve::kAngleStep), 0x3B449BA6U);
}

struct GeometryCase {
    CurveSettings settings;
    int radius;
    int wheel;
    float toothRatio;
    float centreDistance;
    float penDistance;
    float spinRatio;
    std::uint32_t spinRatioBits;  // the stored ratio less one, rounded to float
};

TEST(ComputeGeometry, RoundsEachQuantityToFloat)
{
    const GeometryCase cases[] = {
        {{11, 7, 50, 0}, 300, 7, 11.0F / 7.0F, 160.0F, 140.0F, 0.5714285F, 0x3F124924U},
        {{12, 10, 100, 0}, 300, 7, 12.0F / 7.0F, 125.0F, 175.0F, 0.7142857F, 0x3F36DB6EU},
        // Not the float nearest 50 / 49 - 1 (0x3CA72F05): the ratio is rounded first.
        {{50, 49, 100, 0}, 300, 49, 50.0F / 49.0F, 6.0F, 294.0F, 0.0204082F, 0x3CA72F00U},
    };
    for (const GeometryCase& c : cases) {
        const curve::TraceGeometry g = curve::ComputeGeometry(c.radius, c.settings);
        EXPECT_EQ(g.wheel, c.wheel);
        EXPECT_EQ(Bits(g.toothRatio), Bits(c.toothRatio));
        EXPECT_EQ(g.centreDistance, c.centreDistance);
        EXPECT_EQ(g.penDistance, c.penDistance);
        // Checked loosely first so that a failure shows a readable value before the exact bit
        // comparison.
        EXPECT_NEAR(g.spinRatio, c.spinRatio, 1e-6F);
        EXPECT_EQ(Bits(g.spinRatio), c.spinRatioBits);
    }
}

struct TraceCase {
    const char* name;
    int width;
    int height;
    CurveSettings settings;
    long count;
    curve::CurvePoint first;
    int result;
    int top = -1;  // the smallest y the curve reaches, where the row checks it
};

TEST(TraceCurve, MatchesTheKnownFigures)
{
    const TraceCase cases[] = {
        {"initial 600x600", 600, 600, {11, 7, 50, 0}, 14663, {599, 300}, 7},
        {"smaller side 19", 19, 100, {11, 7, 50, 0}, 0, {-1, -1}, 7},
        {"smaller side 20", 20, 100, {11, 7, 50, 0}, 14663, {19, 10}, 7},
        {"smaller side 21", 21, 100, {11, 7, 50, 0}, 14663, {19, 10}, 7},
        {"shared stored wheel sweeps 20 pi", 600, 600, {12, 10, 100, 0}, 20949, {534, 164}, 7},
        {"heaviest", 600, 600, {50, 49, 100, 0}, 102612, {-1, -1}, 49},
        {"float sum reaches the radius", 600, 600, {11, 10, 1, 0}, 20949, {600, 300}, 10},
        {"ring 4 stored wheel 2 reaches the top", 600, 600, {4, 2, 50, 0}, 4189, {600, 300}, 1, 0},
        {"minimised 0x0", 0, 0, {11, 7, 50, 0}, 0, {-1, -1}, 7},
        {"too small keeps the stored wheel", 19, 19, {14, 7, 50, 0}, 0, {-1, -1}, 7},
        {"ring 14 wheel 7 shows 5", 600, 600, {14, 7, 50, 0}, 14663, {-1, -1}, 5},
    };
    for (const TraceCase& c : cases) {
        int result = 0;
        const Summary s = Trace(c.width, c.height, c.settings, &result);
        EXPECT_EQ(s.count, c.count) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // A first point of -1 marks a row whose first point is left unchecked, as top -1 does for
        // the smallest y.
        if (c.first.x >= 0) {
            EXPECT_EQ(s.first.x, c.first.x) << c.name;
            EXPECT_EQ(s.first.y, c.first.y) << c.name;
        }
        if (c.top >= 0) {
            EXPECT_EQ(s.minY, c.top) << c.name;
        }
    }
}

TEST(TraceCurve, StaysWithinTheSquareOfTwiceTheRadius)
{
    const CurveSettings settingsList[] = {
        {11, 7, 50, 0}, {50, 49, 100, 0}, {11, 10, 1, 0}, {4, 2, 50, 0}, {2, 1, 100, 0}, {37, 12, 73, 0},
    };
    const int sizes[][2] = {{600, 600}, {20, 100}, {101, 57}, {1000, 999}};
    for (const CurveSettings& settings : settingsList) {
        for (const auto& size : sizes) {
            int result = 0;
            const Summary s = Trace(size[0], size[1], settings, &result);
            // Integer division: a 101x57 client gives radius 28, so every point must lie within 0
            // to 56 on both axes.
            const int radius = std::min(size[0], size[1]) / 2;
            EXPECT_GE(s.minX, 0);
            EXPECT_GE(s.minY, 0);
            EXPECT_LE(s.maxX, 2 * radius);
            EXPECT_LE(s.maxY, 2 * radius);
        }
    }
}

TEST(TraceCurve, PointCountDependsOnlyOnTheStoredWheel)
{
    // Stored wheels 1 to 49, each traced twice.
    for (int wheel = 1; wheel < 50; ++wheel) {
        long counts[2] = {0, 0};
        const CurveSettings a{50, wheel, 100, 0};
        // A different ring, pen distance and client size (64x900) from a, sharing only the stored
        // wheel, so equal counts show that none of the others change the number of points.
        const CurveSettings b{wheel + 1, wheel, 1, 0};
        curve::TraceCurve(600, 600, a, [&](int, int) { ++counts[0]; });
        curve::TraceCurve(64, 900, b, [&](int, int) { ++counts[1]; });
        EXPECT_EQ(counts[0], counts[1]) << wheel;
        // About 2 pi W / 0.003; the float steps drift a little below that.
        EXPECT_NEAR(static_cast<double>(counts[0]), 2.0 * curve::kPi * wheel / 0.003, counts[0] * 0.001);
    }
}

}  // namespace
