// The web display's window manager: the window the program asks for, fitted
// into the page and centred at whole device pixels, at any pixel ratio.
#include <gtest/gtest.h>

#include "web/placement.h"

namespace {

using winlite::web::Fit;
using winlite::web::Placement;
using winlite::web::WorkArea;

// The ratio for a pixel ratio of 1, in units of 1/65536; the 2.625 case below passes 172032, which
// is 2.625 times this value.
constexpr std::int32_t kOne = 65536;

// One case: the size asked at askedRatio, the page's work area with its own ratio, and the
// placement expected in the work area's pixels.
struct FitCase {
    const char* what;
    int askedWidth;
    int askedHeight;
    std::int32_t askedRatio;
    WorkArea work;
    Placement placed;
};

TEST(WebPlacement, FitsTheAskedWindowIntoThePageAndCentresIt)
{
    // Sizes scale by the work area's ratio over the asked one and are cut to the page, and the
    // leftover is halved and rounded down. For example 1366 - 657 = 709 gives left 354, and 100 at
    // 2.625 is 262.5, rounded to 263, leaving (1000 - 263) / 2 = 368.
    const FitCase cases[] = {
        {"a square window on a wide page", 657, 657, kOne, {1366, 657, kOne}, {354, 0, 657, 657}},
        {"an odd gap leaves the extra pixel right", 10, 10, kOne, {21, 10, kOne}, {5, 0, 10, 10}},
        {"a portrait page holds the width it has", 844, 844, kOne, {390, 844, kOne}, {0, 0, 390, 844}},
        {"the page shrinks: the window is cut to it", 600, 600, kOne, {300, 200, kOne}, {0, 0, 300, 200}},
        {"the page grows: the window keeps its size", 300, 300, kOne, {1000, 800, kOne}, {350, 250, 300, 300}},
        {"twice the ratio: twice the device pixels", 300, 300, kOne, {1000, 1000, 2 * kOne}, {200, 200, 600, 600}},
        {"ratio 2.625 rounds to whole pixels", 100, 100, kOne, {1000, 1000, 172032}, {368, 368, 263, 263}},
        {"back to the first ratio, the first size", 600, 600, 2 * kOne, {800, 800, kOne}, {250, 250, 300, 300}},
        {"an empty page", 300, 300, kOne, {0, 0, kOne}, {0, 0, 0, 0}},
        {"a window asked with no size", 0, 0, kOne, {200, 100, kOne}, {100, 50, 0, 0}},
        {"asked on a page of no size: all of the page", winlite::web::kWholeWorkArea,
         winlite::web::kWholeWorkArea, kOne, {260, 180, kOne}, {0, 0, 260, 180}},
        {"no room in one dimension only", winlite::web::kWholeWorkArea, 150, kOne,
         {260, 180, kOne}, {0, 15, 260, 150}},
    };
    for (const FitCase& c : cases) {
        const Placement placed = Fit(c.askedWidth, c.askedHeight, c.askedRatio, c.work);
        EXPECT_EQ(placed.left, c.placed.left) << c.what;
        EXPECT_EQ(placed.top, c.placed.top) << c.what;
        EXPECT_EQ(placed.width, c.placed.width) << c.what;
        EXPECT_EQ(placed.height, c.placed.height) << c.what;
    }
}

// In these cases the first argument comes back as it is unless both are zero, and only then is the
// size left open as kWholeWorkArea.
TEST(WebPlacement, OnlyAPageWithoutRoomLeavesTheSizeOpen)
{
    using winlite::web::AskedSize;
    EXPECT_EQ(AskedSize(0, 0), winlite::web::kWholeWorkArea);
    EXPECT_EQ(AskedSize(0, 100), 0);
    EXPECT_EQ(AskedSize(150, 0), 150);
    EXPECT_EQ(AskedSize(150, 200), 150);
}

}  // namespace
