// The web display's pixel buffer and what it puts on the canvas, natively:
// the browser's side is replaced by a canvas of plain memory here. Whatever
// the display leaves out of erasing or uploading, the canvas must show after
// each paint exactly what its plain twin shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "twin_picture.h"
#include "web/display.h"
#include "web/imports.h"

namespace {

namespace core = winlite::core;

// The browser's side: a page of a fixed size and one canvas.
struct FakeBrowser {
    int workWidth = 0;
    int workHeight = 0;
    int canvasWidth = 0;
    std::vector<std::uint32_t> canvas;
    long presentedPixels = 0;  // put on the canvas since the last Forget
    int presentedRectangles = 0;

    void ForgetPresents()
    {
        presentedPixels = 0;
        presentedRectangles = 0;
    }
};

FakeBrowser gBrowser;

}  // namespace

extern "C" {
void winlite_web_work_area(int* width, int* height, int* ratio)
{
    *width = gBrowser.workWidth;
    *height = gBrowser.workHeight;
    *ratio = kWebRatioOne;
}
void winlite_web_open() {}
void winlite_web_show(int /*visible*/) {}
void winlite_web_close() {}
void winlite_web_set_title(const char* /*bytes*/, int /*length*/) {}
void winlite_web_set_icon(const unsigned char* /*bytes*/, int /*length*/) {}
void winlite_web_place_canvas(int /*left*/, int /*top*/, int width, int height)
{
    // A canvas of a new size is cleared.
    gBrowser.canvasWidth = width;
    gBrowser.canvas.assign(static_cast<std::size_t>(width) * height, 0);
}
void winlite_web_present(const std::uint32_t* pixels, int width, int height, int left, int top,
                         int right, int bottom)
{
    ASSERT_EQ(width, gBrowser.canvasWidth);
    ASSERT_EQ(static_cast<std::size_t>(width) * height, gBrowser.canvas.size());
    ASSERT_TRUE(left >= 0 && top >= 0 && right <= width && bottom <= height && left < right &&
                top < bottom);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            gBrowser.canvas[y * width + x] = pixels[y * width + x];
        }
    }
    gBrowser.presentedPixels += static_cast<long>(right - left) * (bottom - top);
    ++gBrowser.presentedRectangles;
}
int winlite_web_next_event(WebEvent* /*event*/)
{
    return 0;
}
void winlite_web_wait() {}
}

namespace {

constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kGreen = 0x0000FF00;
constexpr std::uint32_t kOpaque = 0xFF000000U;
// Not a whole number of tiles either way, so the last tiles are cut short.
constexpr int kWidth = 150;
constexpr int kHeight = 100;

// The display under test beside its plain twin.
class WebDisplayPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBrowser = FakeBrowser{};
        gBrowser.workWidth = kWidth;
        gBrowser.workHeight = kHeight;
        const core::WindowDescription window{0,  0,     kWidth, kHeight, "", "", nullptr,
                                             false, true, kBlack};
        const core::OpenedWindow opened = display_.Open(window);
        ASSERT_EQ(opened.clientWidth, kWidth);
        ASSERT_EQ(opened.clientHeight, kHeight);
        id_ = opened.id;
    }

    void Fill(const RECT& area, COLORREF color)
    {
        display_.FillRectangle(id_, area, color);
        twin_.Fill(area, kOpaque | color);
    }

    void Draw(const std::vector<core::DisplayPoint>& points, COLORREF color)
    {
        display_.DrawPoints(id_, points.data(), static_cast<int>(points.size()), color);
        twin_.Draw(points, kOpaque | color);
    }

    // Ends the paint; the canvas must then show the twin.
    void EndPaint(const char* what)
    {
        display_.EndPaint(id_);
        ASSERT_EQ(gBrowser.canvas.size(), twin_.Pixels().size());
        EXPECT_EQ(twin_.Differences(gBrowser.canvas), 0)
            << what << ": pixels the canvas shows wrong";
    }

    void WholeFill(COLORREF color) { Fill(RECT{0, 0, kWidth, kHeight}, color); }

    winlite::web::WebDisplay display_;
    core::DisplayWindow id_ = core::kNoDisplayWindow;
    twin::TwinPicture twin_{kWidth, kHeight};
};

// A ring of points around (cx, cy), as a curve in the client.
std::vector<core::DisplayPoint> Ring(int cx, int cy, int radius)
{
    std::vector<core::DisplayPoint> points;
    for (int x = -radius; x <= radius; ++x) {
        for (int y = -radius; y <= radius; ++y) {
            const int distance = x * x + y * y;
            if (distance <= radius * radius && distance > (radius - 1) * (radius - 1)) {
                points.push_back(core::DisplayPoint{static_cast<std::int16_t>(cx + x),
                                                    static_cast<std::int16_t>(cy + y)});
            }
        }
    }
    return points;
}

TEST_F(WebDisplayPaint, RepaintsOfCurvesShowExactlyWhatWasDrawn)
{
    const auto ring = Ring(70, 50, 40);
    WholeFill(kBlack);
    Draw(ring, kRed);
    EndPaint("the first paint");
    WholeFill(kBlack);
    Draw(ring, kGreen);
    EndPaint("the same curve in another colour");
    WholeFill(kBlack);
    Draw(Ring(30, 30, 20), kRed);
    EndPaint("another curve");

    // Erasing only a part: the points outside it stay.
    Fill(RECT{0, 0, 40, kHeight}, kBlack);
    Draw(Ring(20, 70, 10), kGreen);
    EndPaint("a partial erase");
    WholeFill(kBlack);
    EndPaint("erased again");

    // Another colour in part of the client: erasing with the background
    // must now also erase that part.
    WholeFill(kBlack);
    Draw(ring, kRed);
    Fill(RECT{100, 10, 140, 90}, kGreen);
    EndPaint("a fill in another colour");
    WholeFill(kBlack);
    Draw(ring, kGreen);
    EndPaint("erased after it");

    // Another background colour for the whole client.
    WholeFill(kRed);
    Draw(ring, kBlack);
    EndPaint("a new background");
    WholeFill(kRed);
    EndPaint("erased to it");
}

TEST_F(WebDisplayPaint, ManyPointsAreErasedByTheirRectangle)
{
    // More points than the canvas marks: every pixel of a band, twice.
    std::vector<core::DisplayPoint> band;
    for (int y = 20; y < 80; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            band.push_back(core::DisplayPoint{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
        }
    }
    WholeFill(kBlack);
    Draw(band, kRed);
    Draw(band, kGreen);
    EndPaint("a band drawn twice");
    WholeFill(kBlack);
    Draw(Ring(70, 50, 10), kRed);
    EndPaint("erased, with a small curve");
    WholeFill(kBlack);
    EndPaint("erased again");
}

TEST_F(WebDisplayPaint, RandomPaintsShowExactlyWhatWasDrawn)
{
    // The program's first paint fills the whole client: a new buffer holds
    // no known colour.
    WholeFill(kBlack);
    EndPaint("the first paint");
    twin::RandomSteps steps(kWidth, kHeight, 400, 5);
    const COLORREF colors[] = {kBlack, kBlack, kBlack, kRed, kGreen};
    for (int paint = 0; paint < 200; ++paint) {
        for (int step = 0; step < 4; ++step) {
            const twin::RandomStep next = steps.Next();
            if (next.fill) {
                Fill(next.area, colors[next.color]);
            } else {
                Draw(next.points, colors[next.color]);
            }
        }
        EndPaint("a random paint");
        if (HasFailure()) {
            FAIL() << "at paint " << paint;
        }
    }
}

TEST_F(WebDisplayPaint, PutsOnTheCanvasOnlyWhatChanged)
{
    WholeFill(kBlack);
    EndPaint("the first paint");
    EXPECT_EQ(gBrowser.presentedRectangles, 2) << "each row of tiles goes in one piece";
    EXPECT_EQ(gBrowser.presentedPixels, kWidth * kHeight);

    gBrowser.ForgetPresents();
    EndPaint("a paint that changes nothing");
    EXPECT_EQ(gBrowser.presentedRectangles, 0);

    // A curve in one corner tile and one in the opposite corner: a repaint
    // sends their tiles, not the rectangle between them.
    const std::vector<core::DisplayPoint> corners = {{1, 1}, {2, 3}, {148, 98}};
    Draw(corners, kRed);
    EndPaint("two corners");
    gBrowser.ForgetPresents();
    WholeFill(kBlack);
    Draw(corners, kGreen);
    EndPaint("the corners again");
    EXPECT_EQ(gBrowser.presentedRectangles, 2);
    EXPECT_LT(gBrowser.presentedPixels, kWidth * kHeight / 2);
}

}  // namespace
