// The displays' canvas beside its plain twin: erasing by the marks (or by
// the drawn rectangle once they run out) must leave exactly what filling
// every pixel leaves, and bringing an older picture up to date must copy
// what the paint leaves and nothing that it fills.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/canvas.h"
#include "twin_picture.h"

namespace {

using twin::RandomStep;
using twin::RandomSteps;
using twin::TwinPicture;
using winlite::core::DisplayPoint;
using winlite::support::Canvas;
using winlite::support::CatchUp;
using winlite::support::Copy;
using winlite::support::Draw;
using winlite::support::Fill;
using winlite::support::FillingOver;
using winlite::support::Outdated;

// Pixels are 0x00RRGGBB values, the same packing the canvas stores.
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kViolet = 0x00F05A96;
constexpr std::uint32_t kGreen = 0x0000FF00;

// A canvas over memory of its own, all black, and its plain twin.
struct Picture {
    Picture(int width, int height, std::size_t markCapacity)
        : pixels(static_cast<std::size_t>(width * height)), marks(markCapacity),
          twin(width, height)
    {
        canvas.pixels = pixels.data();
        canvas.width = width;
        canvas.height = height;
        // A capacity of zero gives the canvas no mark array, which tests the path that works
        // without marks.
        canvas.marks = markCapacity > 0 ? marks.data() : nullptr;
        canvas.markCapacity = markCapacity;
        // StartPlain is given the same black the memory already holds.
        winlite::support::StartPlain(canvas, kBlack);
    }

    // Each paint goes to both the canvas and the twin, so their pixels can be compared after every
    // step.
    void Fill(const RECT& area, std::uint32_t pixel)
    {
        winlite::support::Fill(canvas, area, pixel);
        twin.Fill(area, pixel);
    }

    void Draw(const std::vector<DisplayPoint>& points, std::uint32_t pixel)
    {
        winlite::support::Draw(canvas, points.data(), static_cast<int>(points.size()), pixel);
        twin.Draw(points, pixel);
    }

    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> marks;
    TwinPicture twin;
    // Points into this object's own pixels and marks vectors.
    Canvas canvas;
};

// Points (i + shift, i): Diagonal(3, 2) gives (2, 0), (3, 1), (4, 2).
std::vector<DisplayPoint> Diagonal(int count, int shift = 0)
{
    std::vector<DisplayPoint> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        points.push_back(DisplayPoint{static_cast<std::int16_t>(i + shift),
                                      static_cast<std::int16_t>(i)});
    }
    return points;
}

// A paint: erase one area, then draw points in a colour.
struct Paint {
    // Filled before the points are drawn.
    RECT erase;
    std::uint32_t eraseColor;
    std::vector<DisplayPoint> points;
    std::uint32_t pointColor;
};

struct Case {
    const char* name;
    // How many marks the canvas gets; fewer than the points drawn makes them run out.
    std::size_t markCapacity;
    std::vector<Paint> paints;
};

TEST(Canvas, ErasingByTheMarksLeavesWhatFillingEveryPixelLeaves)
{
    // The canvas is 12 by 10, so every case draws on a 12 by 10 picture.
    const RECT whole{0, 0, 12, 10};
    const std::vector<Case> cases = {
        {"a curve erased whole, then another", 64,
         {{whole, kBlack, Diagonal(10), kViolet}, {whole, kBlack, Diagonal(8, 2), kGreen},
          {whole, kBlack, {}, kBlack}}},
        {"part erased keeps the marks outside it", 64,
         {{whole, kBlack, Diagonal(10), kViolet}, {RECT{2, 3, 7, 6}, kBlack, {}, kBlack},
          {whole, kBlack, Diagonal(4, 5), kGreen}}},
        {"a part filled in another colour is erased by filling", 64,
         {{whole, kBlack, Diagonal(5), kViolet}, {RECT{6, 1, 11, 9}, kGreen, {}, kBlack},
          {whole, kBlack, {}, kBlack}}},
        {"more points than marks", 6,
         {{whole, kBlack, Diagonal(10), kViolet}, {whole, kBlack, Diagonal(3), kGreen},
          {whole, kBlack, {}, kBlack}}},
        {"no room for marks at all", 0,
         {{whole, kBlack, Diagonal(10), kViolet}, {whole, kBlack, {}, kBlack}}},
        {"another background", 64,
         {{whole, kGreen, Diagonal(10), kViolet}, {whole, kGreen, Diagonal(4), kBlack},
          {RECT{0, 0, 12, 5}, kGreen, {}, kBlack}, {whole, kBlack, {}, kBlack}}},
        {"an empty fill changes nothing", 64,
         {{whole, kBlack, Diagonal(10), kViolet}, {RECT{3, 3, 3, 8}, kGreen, {}, kBlack},
          {RECT{5, 2, 9, 2}, kBlack, {}, kBlack}, {whole, kBlack, {}, kBlack}}},
        {"marks run out, then erased in part and whole", 4,
         {{whole, kBlack, Diagonal(3), kViolet}, {RECT{0, 0, 12, 4}, kBlack, Diagonal(6, 3), kGreen},
          {RECT{0, 0, 6, 10}, kBlack, {}, kBlack}, {whole, kBlack, Diagonal(2), kViolet},
          {whole, kBlack, {}, kBlack}}},
        {"points outside the canvas", 64,
         {{whole, kBlack, {{-1, 0}, {12, 3}, {4, 10}, {11, 9}}, kViolet},
          {whole, kBlack, {}, kBlack}}},
    };
    // A fresh picture for each case, so marks left by one case cannot reach the next.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Picture picture(whole.right, whole.bottom, test.markCapacity);
        for (const Paint& paint : test.paints) {
            picture.Fill(paint.erase, paint.eraseColor);
            picture.Draw(paint.points, paint.pointColor);
            // Checked after every paint, so a failure names the first paint where the two differ.
            ASSERT_EQ(picture.pixels, picture.twin.Pixels());
        }
    }
}

TEST(Canvas, RandomPaintsMatchThePlainPicture)
{
    constexpr int kWidth = 13;
    constexpr int kHeight = 9;
    // Black is listed twice, so it is picked twice as often as each other colour.
    const std::uint32_t colors[] = {kBlack, kBlack, kViolet, kGreen};
    RandomSteps steps(kWidth, kHeight, 12, 4);
    // Few marks, so that some paints overflow them.
    Picture picture(kWidth, kHeight, 24);
    for (int step = 0; step < 2000; ++step) {
        const RandomStep next = steps.Next();
        if (next.fill) {
            picture.Fill(next.area, colors[next.color]);
        } else {
            picture.Draw(next.points, colors[next.color]);
        }
        // The step number shows which random paint went wrong.
        ASSERT_EQ(picture.pixels, picture.twin.Pixels()) << "step " << step;
    }
}

// An older picture brought up to date after the paint filled some areas:
// inside them what was filled, elsewhere in the stale area the newest
// picture, outside it what it held.
TEST(Canvas, CatchingUpCopiesOnlyWhatThePaintLeaves)
{
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    const RECT stale{5, 4, 33, 25};
    constexpr int kSmallFills = 12;  // each leaves three pieces more than it takes
    std::vector<RECT> manySmall;
    manySmall.reserve(kSmallFills);
    for (int i = 0; i < kSmallFills; ++i) {
        // 1 by 1 squares at (6 + 2i, 5 + i), from (6, 5) to (28, 16), all inside the stale area
        // and none touching another.
        manySmall.push_back(RECT{6 + 2 * i, 5 + i, 7 + 2 * i, 6 + i});
    }
    struct FillCase {
        const char* name;
        std::vector<RECT> fills;
        bool overflows;  // more pieces left than are kept: copied at once
    };
    const std::vector<FillCase> cases = {
        {"nothing filled", {}, false},
        {"all of it filled", {RECT{0, 0, kWidth, kHeight}}, false},
        {"a part inside", {RECT{10, 10, 20, 15}}, false},
        {"across an edge", {RECT{0, 20, 12, 30}}, false},
        {"outside it", {RECT{34, 0, 40, 30}}, false},
        {"overlapping fills", {RECT{8, 8, 20, 20}, RECT{15, 15, 30, 22}, RECT{5, 4, 33, 6}},
         false},
        {"more pieces than are kept", manySmall, true},
    };
    for (const FillCase& test : cases) {
        SCOPED_TRACE(test.name);
        // newest has no marks and is all violet; older has marks and a green diagonal, so copied
        // pixels show up as violet.
        Picture newest(kWidth, kHeight, 0);
        Picture older(kWidth, kHeight, 64);
        newest.Fill(RECT{0, 0, kWidth, kHeight}, kViolet);
        older.Draw(Diagonal(25), kGreen);
        // Starts as older, then each pixel is replaced below by what catching up must leave.
        std::vector<std::uint32_t> expected = older.pixels;
        const auto Inside = [](const RECT& rect, int x, int y) {
            return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        };
        Outdated outdated;
        outdated.pieces[0] = stale;
        outdated.count = 1;
        for (const RECT& fill : test.fills) {
            // FillingOver comes before the fill. When the pieces overflow and are copied at once,
            // the fill then lands on top of the copy, as the expected pixels require.
            FillingOver(outdated, fill, newest.canvas, older.canvas);
            Fill(older.canvas, fill, kBlack);
        }
        // The pieces hold exactly the part to copy, or nothing once copied.
        long left = 0;
        long outdatedArea = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                bool filled = false;
                for (const RECT& fill : test.fills) {
                    filled = filled || Inside(fill, x, y);
                }
                std::uint32_t& pixel = expected[static_cast<std::size_t>(y) * kWidth +
                                                static_cast<std::size_t>(x)];
                // Filled pixels end black, unfilled ones in the stale area take newest's violet
                // and count as left to copy, and the rest keep older's pixels.
                if (filled) {
                    pixel = kBlack;
                } else if (Inside(stale, x, y)) {
                    pixel = kViolet;
                    ++left;
                }
            }
        }
        // The pieces' total area. Each unfilled stale pixel is counted in left, so it equals left
        // only when the pieces cover exactly those pixels once each: for "a part inside", 28 by 21
        // minus 10 by 5 gives 538.
        for (int i = 0; i < outdated.count; ++i) {
            const RECT& piece = outdated.pieces[i];
            outdatedArea += static_cast<long>(piece.right - piece.left) *
                            static_cast<long>(piece.bottom - piece.top);
        }
        // An overflow copies right away, so it leaves no pieces at all.
        EXPECT_EQ(outdatedArea, test.overflows ? 0 : left);
        CatchUp(outdated, newest.canvas, older.canvas);
        // Catching up uses every piece that was left.
        EXPECT_EQ(outdated.count, 0);
        EXPECT_EQ(older.pixels, expected);
        // What was copied is no longer described by the marks.
        Fill(older.canvas, RECT{0, 0, kWidth, kHeight}, kBlack);
        EXPECT_EQ(older.pixels, std::vector<std::uint32_t>(older.pixels.size(), kBlack));
    }
}

}  // namespace
