// winlite's core over a scripted display, through the entry points a real
// program links: what reaches the display (fills, point batches, windows)
// and what reaches the window procedure, in which order.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/display.h"
#include "core/painting.h"
#include "core/region.h"
#include "core/resources.h"
#include "core/state.h"

namespace {

namespace core = winlite::core;

// The value the tests expect SetPixel to return when a point is not drawn: outside the invalid
// rectangles, outside the client, or after EndPaint.
constexpr COLORREF kInvalid = 0xFFFFFFFF;
// COLORREF keeps red in its lowest byte and green in the next, so these are pure red and pure
// green. Decoded icon pixels use a different layout, with red as 0xFFFF0000.
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kGreen = 0x0000FF00;
// Width and height of the client area OpenValidWindow asks for. The batching test also uses it as
// the row width when it lays its points out.
constexpr int kClientSide = 100;
// The frame both the scripted display reports and OpenValidWindow adds around the client. The
// creation test shows it takes 8 off the outer width and 27 off the outer height (left 4, top 23,
// right 4, bottom 4).
constexpr core::FrameSize kFrame = core::kClassicFrame;

// RECT has no equality of its own, so every rectangle check in these tests goes through this and
// EXPECT_TRUE.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A display that keeps what it was asked to do and hands over scripted events.
class ScriptedDisplay final : public core::Display {
public:
    // One FillRectangle call as the display saw it; the erase tests read the area and the colour.
    struct Fill {
        RECT area;
        COLORREF color;
    };
    // One DrawPoints call, with the points copied out so they outlive the core's batch buffer.
    struct Batch {
        COLORREF color;
        std::vector<POINT> points;
    };

    // Keeps the description even when opening fails, so a test can still read what was asked. Ids
    // count up from lastId, so the first window gets lastId + 1, and the client size is reported
    // as asked.
    core::OpenedWindow Open(const core::WindowDescription& window) override
    {
        described = window;
        if (failOpen) {
            // kNoDisplayWindow is the failure answer; FailedCreationLeavesNoWindow expects
            // CreateWindowExA to return null and send no WM_CREATE then.
            return core::OpenedWindow{core::kNoDisplayWindow, 0, 0, false};
        }
        return core::OpenedWindow{++lastId, window.clientWidth, window.clientHeight,
                                  onScreenAtOpen};
    }
    // Records each call as a pair of the decided state and the core's wasShown flag;
    // ShowCommandsReachTheDisplayDecided reads only the last pair.
    void Show(core::DisplayWindow /*window*/, core::ShowState state, bool wasShown) override
    {
        shown.emplace_back(state, wasShown);
    }
    // Only the core's own destroys land here; a window destroyed outside (OnDestroyedOutside) must
    // leave this empty.
    void Destroy(core::DisplayWindow window) override { destroyed.push_back(window); }
    // Copied into a std::string, so the test sees exactly the bytes passed, including any past
    // 0x7F, even after the core reuses its buffer.
    void SetTitle(core::DisplayWindow /*window*/, const char* text) override { title = text; }
    void FillRectangle(core::DisplayWindow /*window*/, const RECT& area, COLORREF color) override
    {
        fills.push_back(Fill{area, color});
    }
    void DrawPoints(core::DisplayWindow /*window*/, const core::DisplayPoint* points, int count,
                    COLORREF color) override
    {
        // Each DrawPoints call becomes one Batch, so the number of batches equals the number of
        // flushes the core made.
        Batch batch{color, {}};
        for (int i = 0; i < count; ++i) {
            batch.points.push_back(POINT{points[i].x, points[i].y});
        }
        batches.push_back(batch);
    }
    // Counts every EndPaint the core forwards; the painting test expects 2, one from
    // OpenValidWindow and one from its own paint.
    void EndPaint(core::DisplayWindow /*window*/) override { ++paintsEnded; }
    // Tests change the screen member between cases, so each metric or creation call sees the facts
    // of its own case.
    core::ScreenFacts Screen() override { return screen; }

    // Poll takes events that are already there and Wait takes events that come later. When both
    // deques are empty the tests expect GetMessageA to return -1.
    bool Poll() override { return HandNext(arrived); }
    bool Wait() override { return HandNext(later); }

    // Starts at kNoDisplayWindow so the first ++ gives the first real id. Within a fixture, ids
    // keep counting across windows.
    core::DisplayWindow lastId = core::kNoDisplayWindow;
    bool failOpen = false;
    bool onScreenAtOpen = true;
    // Width and height 0 mean no size is known; window creation then applies no size limit, and
    // only the caption metric is non-zero.
    core::ScreenFacts screen = {0, 0, RECT{}, kFrame};  // no screen size known
    // Overwritten by every Open, so it always describes the most recently created window.
    core::WindowDescription described = {};
    std::vector<Fill> fills;
    std::vector<Batch> batches;
    std::vector<core::DisplayWindow> destroyed;
    // Each Show call as a pair: the decided state, then the core's wasShown flag.
    std::vector<std::pair<core::ShowState, bool>> shown;  // each Show: state, wasShown
    std::string title;
    int paintsEnded = 0;
    // Events already there (Poll) and events still to come (Wait).
    std::deque<std::function<void()>> arrived;
    std::deque<std::function<void()>> later;

private:
    // Copies the front event before popping it, and runs it only after the pop. An event may push
    // further events onto the same deque without touching the one running, and each call hands
    // over exactly one event.
    static bool HandNext(std::deque<std::function<void()>>& events)
    {
        if (events.empty()) {
            return false;
        }
        const std::function<void()> event = events.front();
        events.pop_front();
        // The event calls back into the core (OnKey, OnScreenChanged and so on) while GetMessageA
        // is waiting. Whatever it queues is what GetMessageA returns next.
        event();
        return true;
    }
};

// One call to TestProcedure, kept in arrival order so tests can compare whole message sequences.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Globals, because a window procedure is a plain function with no context pointer. SetUp and
// OpenValidWindow clear it so each check sees only its own messages.
std::vector<Received> gReceived;
// Null means WM_PAINT goes to DefWindowProcA, which validates the area without any drawing.
std::function<void(HWND)> gPaint;  // what the procedure does with WM_PAINT
// What WM_CREATE answers; -1 makes CreateWindowExA fail after sending WM_DESTROY.
LRESULT gCreateAnswer = 0;

LRESULT CALLBACK TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message is recorded before it is handled, including the ones passed on to the default
    // procedure.
    gReceived.push_back(Received{message, wParam, lParam});
    if (message == WM_CREATE) {
        return gCreateAnswer;
    }
    if (message == WM_PAINT && gPaint) {
        gPaint(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        // Quit code 7, which AWindowDestroyedOutsideStillGetsDestroy reads back from WM_QUIT's
        // wParam.
        PostQuitMessage(7);
        return 0;
    }
    // Everything else goes to the default procedure: WM_ERASEBKGND fills with the class brush,
    // WM_CLOSE destroys the window, and WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, as the tests below
    // expect.
    return DefWindowProcA(window, message, wParam, lParam);
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installs the scripted display, then resets the core's windows and classes so each test
        // starts from none. The class is registered again after the reset.
        core::UseDisplay(&display_);
        core::Reset();
        gReceived.clear();
        gPaint = nullptr;
        gCreateAnswer = 0;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = TestProcedure;
        // A black stock brush, which is why erase fills and the described background are expected
        // to be colour 0.
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = "CoreTestClass";
        // A fatal assertion in SetUp stops the test before its body runs.
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }

    void TearDown() override
    {
        // Resets the core while the display is still installed, then detaches it so no later test
        // reaches this fixture's display.
        core::Reset();
        core::UseDisplay(nullptr);
    }

    // A window with a 100 x 100 client area, everything valid and nothing received yet.
    HWND OpenValidWindow()
    {
        // Adds the frame's left plus right and top plus bottom, 108 by 127 with the classic frame,
        // so the core's subtraction leaves exactly 100 by 100.
        HWND window = CreateWindowExA(0, "CoreTestClass", "", WS_OVERLAPPEDWINDOW, 0, 0,
                                      kClientSide + kFrame.left + kFrame.right,
                                      kClientSide + kFrame.top + kFrame.bottom, nullptr, nullptr,
                                      nullptr, nullptr);
        // Creation leaves the client invalid. One BeginPaint/EndPaint pair takes and validates it,
        // which erases through the class brush.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        // Drops WM_CREATE, WM_SIZE, WM_ERASEBKGND and the erase fill, so every test starts
        // counting from an idle, fully valid window.
        gReceived.clear();
        display_.fills.clear();
        return window;
    }

    // The message ids alone, in the order the procedure got them, for whole-sequence comparisons.
    static std::vector<UINT> Messages()
    {
        std::vector<UINT> messages;
        messages.reserve(gReceived.size());
        for (const Received& received : gReceived) {
            messages.push_back(received.message);
        }
        return messages;
    }

    // Runs the loop until GetMessageA returns 0 or -1; returns that.
    static BOOL RunLoop()
    {
        MSG message;
        BOOL result;
        // Loops only while the result is above zero, so both WM_QUIT (0) and "nothing more can
        // come" (-1) end it, and the caller can tell them apart.
        while ((result = GetMessageA(&message, nullptr, 0, 0)) > 0) {
            DispatchMessageA(&message);
        }
        return result;
    }

    ScriptedDisplay display_;
};

// ---- Invalid areas ---------------------------------------------------------------

TEST(RegionTest, UnionKeepsRectanglesAndFallsBackToTheBoundingBox)
{
    // Each case adds rectangles in order, then checks the resulting count, bounding box and points
    // on both sides of every edge. Right and bottom are exclusive.
    struct Case {
        const char* name;
        std::vector<RECT> added;
        int count;
        RECT bounds;
        std::vector<POINT> inside;
        std::vector<POINT> outside;
    };
    // kCapacity + 1 squares of 5 by 5, 10 apart on the diagonal, so none overlaps and each would
    // need its own slot. The expected bounds {0, 0, 85, 85} are the last square's far corner.
    std::vector<RECT> many;  // one more than fits, on a diagonal
    for (int i = 0; i <= core::Region::kCapacity; ++i) {
        many.push_back(RECT{i * 10, i * 10, i * 10 + 5, i * 10 + 5});
    }
    // The capacity case collapses to one bounding box, so a point between squares such as {15, 5}
    // then counts as inside. Rectangles contained in another, or covered by a later one, leave a
    // count of 1. Zero-width and inverted ones are ignored altogether.
    const Case cases[] = {
        {"two apart", {{0, 0, 10, 10}, {20, 20, 30, 30}}, 2, {0, 0, 30, 30},
         {{0, 0}, {9, 9}, {20, 20}, {29, 29}}, {{10, 10}, {15, 15}, {25, 5}, {30, 30}}},
        {"inside another", {{0, 0, 50, 50}, {10, 10, 20, 20}}, 1, {0, 0, 50, 50}, {{49, 49}},
         {{50, 0}}},
        {"covering the others", {{10, 10, 20, 20}, {30, 30, 40, 40}, {0, 0, 50, 50}}, 1,
         {0, 0, 50, 50}, {{25, 25}}, {{50, 50}}},
        {"empty ones", {{5, 5, 5, 10}, {8, 8, 2, 9}}, 0, {0, 0, 0, 0}, {}, {{5, 5}, {0, 0}}},
        {"beyond the capacity", many, 1, {0, 0, 85, 85}, {{0, 0}, {15, 5}, {84, 84}},
         {{85, 85}, {-1, 0}}},
    };
    for (const Case& c : cases) {
        core::Region region;
        for (const RECT& rect : c.added) {
            region.Add(rect);
        }
        EXPECT_EQ(region.Count(), c.count) << c.name;
        EXPECT_TRUE(region.Bounds() == c.bounds) << c.name;
        for (const POINT& point : c.inside) {
            EXPECT_TRUE(region.Contains(point.x, point.y)) << c.name << " " << point.x;
        }
        for (const POINT& point : c.outside) {
            EXPECT_FALSE(region.Contains(point.x, point.y)) << c.name << " " << point.x;
        }
    }
}

// Clipping to 100 by 100 cuts each rectangle to the client and drops any left empty. {-10, -10,
// 10, 10} becomes {0, 0, 10, 10}, {50, 50, 150, 60} becomes {50, 50, 100, 60}, and {200, 0, 300,
// 10} vanishes. Bounds are recomputed from what remains.
TEST(RegionTest, ClippingCutsAndDropsRectangles)
{
    core::Region region;
    region.Add(RECT{-10, -10, 10, 10});
    region.Add(RECT{50, 50, 150, 60});
    region.Add(RECT{200, 0, 300, 10});
    region.ClipTo(100, 100);
    ASSERT_EQ(region.Count(), 2);
    EXPECT_TRUE(region[0] == (RECT{0, 0, 10, 10}));
    EXPECT_TRUE(region[1] == (RECT{50, 50, 100, 60}));
    EXPECT_TRUE(region.Bounds() == (RECT{0, 0, 100, 60}));
}

// Union skips an empty side, including an inverted one such as {100, 100, 0, 0}. Intersection of
// disjoint or merely touching rectangles is all zero rather than inverted. Union is checked in
// both orders.
TEST(RegionTest, UnionIgnoresAnEmptySideAndIntersectionOfDisjointIsAllZero)
{
    struct Case {
        const char* name;
        RECT first;
        RECT second;
        RECT unionOf;
        RECT intersection;
    };
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 20, 8}, {0, 0, 20, 10}, {5, 5, 10, 8}},
        {"apart", {0, 0, 10, 10}, {20, 0, 30, 10}, {0, 0, 30, 10}, {0, 0, 0, 0}},
        {"touching", {0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 0, 0}},
        {"first empty", {40, 40, 40, 50}, {5, 5, 8, 8}, {5, 5, 8, 8}, {0, 0, 0, 0}},
        {"second empty (as a drawing with no point leaves it)", {5, 5, 8, 8}, {100, 100, 0, 0},
         {5, 5, 8, 8}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(core::UnionOf(c.first, c.second) == c.unionOf) << c.name;
        EXPECT_TRUE(core::UnionOf(c.second, c.first) == c.unionOf) << c.name;
        EXPECT_TRUE(core::IntersectionOf(c.first, c.second) == c.intersection) << c.name;
    }
}

// ---- Painting --------------------------------------------------------------------

TEST_F(CoreTest, APaintErasesAndDrawsOnlyTheInvalidAreaInsideTheClient)
{
    HWND window = OpenValidWindow();
    const RECT first = {10, 10, 20, 20};
    // The first invalidation asks for an erase and the second does not. The test still expects
    // both rectangles filled, so one erase request covers the whole pending area.
    InvalidateRect(window, &first, TRUE);
    const RECT second = {90, 50, 130, 60};  // reaches past the client's right edge
    InvalidateRect(window, &second, FALSE);

    struct Probe {
        POINT point;
        bool drawn;
    };
    // {50, 50} lies inside rcPaint but in neither rectangle, and {20, 20} and {95, 60} sit on
    // exclusive edges. All of them must be refused, so drawing is clipped to the rectangles
    // themselves, not to their bounding box.
    const Probe probes[] = {
        {{10, 10}, true},  {{19, 19}, true},   {{20, 20}, false}, {{50, 50}, false},
        {{95, 55}, true},  {{99, 59}, true},   {{100, 55}, false}, {{-1, 15}, false},
        {{15, -1}, false}, {{95, 60}, false},
    };
    RECT paintArea = {};
    std::vector<COLORREF> answers;
    gPaint = [&](HWND target) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(target, &paint);
        paintArea = paint.rcPaint;
        for (const Probe& probe : probes) {
            answers.push_back(SetPixel(dc, probe.point.x, probe.point.y, kRed));
        }
        EndPaint(target, &paint);
        // A SetPixel after EndPaint must be refused, so the device context draws only between
        // BeginPaint and EndPaint.
        answers.push_back(SetPixel(dc, 15, 15, kRed));  // after EndPaint
    };
    MSG message;
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    ASSERT_EQ(message.message, WM_PAINT);
    DispatchMessageA(&message);

    // rcPaint is the bounding box of {10, 10, 20, 20} and the second rectangle clipped to {90, 50,
    // 100, 60}.
    EXPECT_TRUE(paintArea == (RECT{10, 10, 100, 60}));
    // Erased once, through WM_ERASEBKGND, in the class colour, exactly the invalid area.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    ASSERT_EQ(display_.fills.size(), 2U);
    EXPECT_TRUE(display_.fills[0].area == (RECT{10, 10, 20, 20}));
    EXPECT_TRUE(display_.fills[1].area == (RECT{90, 50, 100, 60}));
    EXPECT_EQ(display_.fills[0].color, 0U);

    std::vector<POINT> expected;
    for (std::size_t i = 0; i < std::size(probes); ++i) {
        EXPECT_EQ(answers[i], probes[i].drawn ? kRed : kInvalid) << i;
        if (probes[i].drawn) {
            expected.push_back(probes[i].point);
        }
    }
    EXPECT_EQ(answers.back(), kInvalid);
    // All the accepted red points arrive as a single batch, in the order they were drawn.
    ASSERT_EQ(display_.batches.size(), 1U);
    ASSERT_EQ(display_.batches[0].points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(display_.batches[0].points[i].x, expected[i].x) << i;
        EXPECT_EQ(display_.batches[0].points[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(display_.paintsEnded, 2);  // OpenValidWindow's paint and this one
    // Nothing stays pending once EndPaint has validated the area.
    EXPECT_FALSE(core::PaintPending(window));
}

TEST_F(CoreTest, PointsReachTheDisplayInBatchesOfOneColourInOrder)
{
    HWND window = OpenValidWindow();
    // A null rectangle invalidates the whole client, so every point drawn below is accepted.
    InvalidateRect(window, nullptr, FALSE);
    const int many = core::kBatchSize + 5;
    gPaint = [&](HWND target) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(target, &paint);
        SetPixel(dc, 1, 1, kRed);
        SetPixel(dc, 2, 1, kRed);
        SetPixel(dc, 3, 1, kGreen);
        // Points wrap at kClientSide columns, starting at row 2, so x = i % 100 and y = 2 + i /
        // 100 stay within the client's width.
        for (int i = 0; i < many; ++i) {
            SetPixel(dc, i % kClientSide, 2 + i / kClientSide, kRed);
        }
        EndPaint(target, &paint);
    };
    RunLoop();

    // A colour change flushes the batch: two red, then one green. A full batch flushes at
    // kBatchSize points, leaving the last 5 for EndPaint.
    const std::vector<std::pair<COLORREF, std::size_t>> expected = {
        {kRed, 2}, {kGreen, 1}, {kRed, core::kBatchSize}, {kRed, 5}};
    ASSERT_EQ(display_.batches.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(display_.batches[i].color, expected[i].first) << i;
        EXPECT_EQ(display_.batches[i].points.size(), expected[i].second) << i;
    }
    const POINT last = display_.batches.back().points.back();
    EXPECT_EQ(last.x, (many - 1) % kClientSide);
    EXPECT_EQ(last.y, 2 + (many - 1) / kClientSide);
}

// ---- The message loop --------------------------------------------------------------

TEST_F(CoreTest, PostedThenArrivedThenQuitThenOnePaint)
{
    // Sets up all four sources at once to show GetMessageA's order: posted messages first, then
    // events already at the display, then WM_QUIT, and the paint last.
    HWND window = OpenValidWindow();
    const core::DisplayWindow id = core::DisplayWindowOf(window);
    InvalidateRect(window, nullptr, FALSE);
    // Two invalidations, the second with erase, merge into one WM_PAINT that still erases.
    InvalidateRect(window, nullptr, TRUE);
    PostQuitMessage(3);
    core::PostMessage(window, WM_KEYDOWN, 'A', 0);
    display_.arrived.push_back(
        [id] { core::OnKey(id, core::KeyEvent{'B', 0x30, false, true, false, false, 42}); });
    display_.arrived.push_back(
        [id] { core::OnKey(id, core::KeyEvent{VK_MENU, 0x38, false, true, true, false, 43}); });

    MSG message;
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.wParam, WPARAM{'A'});
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, WPARAM{'B'});
    EXPECT_EQ(message.lParam, 0x00300001);
    EXPECT_EQ(message.time, 42U);
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_SYSKEYDOWN);
    // The quit message once the queue and the arrived events are drained,
    // before the paint; then the one paint for both invalidations.
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3U);
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_PAINT);
    DispatchMessageA(&message);  // DefWindowProcA validates
    // With the queue, both event lists and the paint all consumed, GetMessageA has nothing to wait
    // for and returns -1.
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1) << "nothing more can come";
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(CoreTest, AWindowPaintsOnlyWhileOnScreen)
{
    // The window opens off screen, so its invalid area must not produce WM_PAINT until the display
    // reports it on screen.
    display_.onScreenAtOpen = false;
    HWND window = OpenValidWindow();
    const core::DisplayWindow id = core::DisplayWindowOf(window);
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_EQ(RunLoop(), -1);
    EXPECT_TRUE(Messages().empty()) << "no WM_PAINT before the window is on screen";

    // Runs inside Wait, which GetMessageA reaches only when nothing else is there; the paint it
    // enables is then returned.
    display_.later.push_back([id] { core::OnScreenChanged(id, true); });
    MSG message;
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_PAINT);
    // Handing over WM_PAINT does not validate; the area stays pending until BeginPaint takes it.
    EXPECT_TRUE(core::PaintPending(window)) << "until BeginPaint takes the area";

    // Off screen again, the still-pending paint is held back, and GetMessageA runs dry.
    core::OnScreenChanged(id, false);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1);
}

TEST_F(CoreTest, AResizeSendsSizeAtOnceOnlyWhenTheSizeChangesAndClipsTheInvalidArea)
{
    HWND window = OpenValidWindow();
    const core::DisplayWindow id = core::DisplayWindowOf(window);
    const RECT corner = {60, 60, 100, 100};
    InvalidateRect(window, &corner, FALSE);

    // WM_SIZE is sent during OnResized itself, before any GetMessageA; its lParam packs height <<
    // 16 | width, here 70 << 16 | 80.
    core::OnResized(id, 80, 70);
    ASSERT_EQ(gReceived.size(), 1U) << "sent, not queued";
    EXPECT_EQ(gReceived[0].message, WM_SIZE);
    EXPECT_EQ(gReceived[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(gReceived[0].lParam, (70 << 16) | 80);
    // A report with an unchanged size sends nothing, so a move alone never reaches the procedure.
    core::OnResized(id, 80, 70);  // a move: the same size
    EXPECT_EQ(gReceived.size(), 1U);

    RECT client;
    GetClientRect(window, &client);
    EXPECT_TRUE(client == (RECT{0, 0, 80, 70}));
    gPaint = [](HWND target) {
        PAINTSTRUCT paint;
        BeginPaint(target, &paint);
        // The pending {60, 60, 100, 100} was clipped to the new 80 by 70 client, leaving {60, 60,
        // 80, 70}.
        EXPECT_TRUE(paint.rcPaint == (RECT{60, 60, 80, 70}));
        EndPaint(target, &paint);
    };
    RunLoop();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SIZE, WM_PAINT}));
}

TEST_F(CoreTest, AnExposedAreaIsRepaintedWithErase)
{
    HWND window = OpenValidWindow();
    // {-5, 40, 30, 200} is clipped to the 100 by 100 client, becoming {0, 40, 30, 100}, and marked
    // for erase, so its paint fills that area once.
    core::OnExposed(core::DisplayWindowOf(window), RECT{-5, 40, 30, 200});
    EXPECT_TRUE(core::ErasePending(window));
    RunLoop();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    ASSERT_EQ(display_.fills.size(), 1U);
    EXPECT_TRUE(display_.fills[0].area == (RECT{0, 40, 30, 100}));
}

// ---- Icon resources -------------------------------------------------------------------
// The test program has the program's icon built in as MAINICON: a 32 x 32
// rosette, red at its centre, transparent in its corners.

TEST_F(CoreTest, LoadIconFindsTheBuiltInIconByNameOnly)
{
    const HICON icon = LoadIconA(nullptr, "MAINICON");
    ASSERT_NE(icon, nullptr);
    // Lookup ignores case, and the same name returns the same handle, so the icon is decoded only
    // once.
    EXPECT_EQ(LoadIconA(nullptr, "mainicon"), icon) << "names ignore case; loaded once";
    EXPECT_EQ(LoadIconA(nullptr, "OTHERICON"), nullptr);
    // A numeric resource id finds nothing; only names are looked up.
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr) << "no numbered icon is built in";
}

TEST_F(CoreTest, AWindowOfAClassWithAnIconGetsItsImage)
{
    WNDCLASSA withIcon = {};
    withIcon.lpfnWndProc = TestProcedure;
    withIcon.hIcon = LoadIconA(nullptr, "MAINICON");
    withIcon.lpszClassName = "CoreTestIconClass";
    ASSERT_NE(RegisterClassA(&withIcon), 0);
    ASSERT_NE(CreateWindowExA(0, "CoreTestIconClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // The class icon reaches the display decoded, through the window description.
    const core::IconImage* image = display_.described.icon;
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 32);
    ASSERT_EQ(image->height, 32);
    // Pixels are 0xAARRGGBB, stored row after row; index 16 * 32 + 16 is row 16, column 16.
    EXPECT_EQ(image->pixels[16 * 32 + 16], 0xFFFF0000U) << "opaque red centre";
    EXPECT_EQ(image->pixels[0], 0U) << "transparent corner";
    EXPECT_EQ(image->pixels[31 * 32 + 31], 0U) << "rows run top down";
    ASSERT_NE(image->file, nullptr);
    // Offset 2 of an icon file is its type field, 1 for an icon, so the raw file is passed along
    // unchanged.
    EXPECT_EQ(image->file[2], 1) << "the .ico file as built in";

    OpenValidWindow();
    // OpenValidWindow's Open replaced the description, and its class has no icon.
    EXPECT_EQ(display_.described.icon, nullptr) << "a class without an icon";
}

// An 8 x 2 icon at 4 bits per pixel whose rows and mask tell every
// direction apart: the top row red in its first pixel and black after it,
// the bottom row green with its last pixel masked out.
const unsigned char kMarkedIconBytes[] = {
    0, 0, 1, 0, 1, 0,                                   // an icon file of one image:
    8, 2, 16, 0, 1, 0, 4, 0, 68, 0, 0, 0, 22, 0, 0, 0,  // 8 x 2, its 68 bytes at 22
    40, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 1, 0, 4, 0,    // colour rows, then mask rows
    0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,  // 3 colours
    0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0,             // black, red, green (blue first)
    0x22, 0x22, 0x22, 0x22,                             // colours, the bottom row first
    0x10, 0x00, 0x00, 0x00,
    0x01, 0, 0, 0,                                      // mask: the bottom row's last pixel
    0x00, 0, 0, 0,
};
// Names the bytes above as an icon resource; the decoding test finds it through LoadIconA by this
// name.
const core::BuiltInResource kMarkedIcon{core::ResourceType::Icon, "MARKEDICON",
                                        kMarkedIconBytes, sizeof kMarkedIconBytes};

TEST_F(CoreTest, AnIconIsDecodedTopRowFirstWithItsMaskBitsFromTheLeft)
{
    const core::IconImage* image = core::IconImageOf(LoadIconA(nullptr, "MARKEDICON"));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 8);
    ASSERT_EQ(image->height, 2);
    // Each row as letters: R red, K black, G green, . transparent, ? anything else.
    std::vector<std::string> rows(2);
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t pixel = image->pixels[i];
        rows[i / 8] += pixel == 0xFFFF0000U   ? 'R'
                       : pixel == 0xFF000000U ? 'K'
                       : pixel == 0xFF00FF00U ? 'G'
                       : pixel == 0           ? '.'
                                              : '?';
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"RKKKKKKK", "GGGGGGG."}));
}

// ---- Creation and destruction --------------------------------------------------------

TEST_F(CoreTest, CreationTakesTheFrameOffAndSendsCreateThenSize)
{
    // A lowercase class name still finds "CoreTestClass", and a title byte above 0x7F passes
    // through unchanged.
    HWND window = CreateWindowExA(0, "coretestclass", "Wy\xf8" "eno", WS_OVERLAPPEDWINDOW, 5, 6,
                                  300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << "class names ignore case";
    EXPECT_EQ(display_.described.x, 5);
    EXPECT_EQ(display_.described.y, 6);
    EXPECT_EQ(display_.described.clientWidth, 300 - 8);
    // The outer 300 by 200 loses the frame, 8 across and 27 down, leaving a client of 292 by 173.
    EXPECT_EQ(display_.described.clientHeight, 200 - 27);
    EXPECT_STREQ(display_.described.title, "Wy\xf8" "eno");
    EXPECT_TRUE(display_.described.hasBackground);
    EXPECT_EQ(display_.described.background, 0U);
    ASSERT_EQ(gReceived.size(), 2U);
    EXPECT_EQ(gReceived[0].message, WM_CREATE);
    EXPECT_EQ(gReceived[1].message, WM_SIZE);
    // WM_SIZE follows WM_CREATE with the client size, 173 << 16 | 292.
    EXPECT_EQ(gReceived[1].lParam, (173 << 16) | 292);

    RECT outer = {0, 0, 292, 173};
    // AdjustWindowRect adds the same frame back, so the client at the origin grows to {-4, -23,
    // 296, 177}.
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_TRUE(outer == (RECT{-4, -23, 296, 177}));
}

// As the platform's window manager does, a new window is at most the largest
// tracking size, the screen with the frame's borders (4 each side, caption
// 19) around it; no more is changed.
TEST_F(CoreTest, CreationLimitsTheSizeToTheLargestTrackingSize)
{
    struct Case {
        const char* name;
        int screenWidth;
        int screenHeight;
        int clientWidth;
        int clientHeight;
    };
    // The largest outer size is the screen plus 8 each way. In "narrower", a 242-wide screen
    // allows 250, giving a client of 242; in "lower", a 142-high screen allows 150, giving 123.
    // The position stays at 80 in every case.
    const Case cases[] = {
        {"no screen size known", 0, 0, 300 - 8, 200 - 27},
        {"larger than asked", 392, 292, 300 - 8, 200 - 27},
        {"narrower", 242, 292, 250 - 8, 200 - 27},
        {"lower", 392, 142, 300 - 8, 150 - 27},
    };
    for (const Case& c : cases) {
        // Each case resets the core, so its class must be registered again; this class has no
        // background brush.
        core::Reset();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = TestProcedure;
        windowClass.lpszClassName = "CoreTestClass";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        display_.screen.width = c.screenWidth;
        display_.screen.height = c.screenHeight;
        ASSERT_NE(CreateWindowExA(0, "CoreTestClass", "", WS_OVERLAPPEDWINDOW, 80, 0, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr),
                  nullptr)
            << c.name;
        EXPECT_EQ(display_.described.x, 80) << c.name;
        EXPECT_EQ(display_.described.clientWidth, c.clientWidth) << c.name;
        EXPECT_EQ(display_.described.clientHeight, c.clientHeight) << c.name;
    }
}

// The metrics the shell sizes its window by, from what the display knows.
TEST_F(CoreTest, SystemMetricsComeFromTheScreenItsWorkAreaAndTheFrame)
{
    struct Case {
        const char* name;
        core::ScreenFacts screen;
        int caption;
        int fullScreen;
        int maxTrackWidth;
        int maxTrackHeight;
    };
    // The rows fit caption = top border - bottom border (23 - 4 = 19, 30 - 1 = 29) and full-screen
    // height = work-area height - caption (994 - 19). Maximum track width is screen width + left +
    // right; maximum track height is screen height + top + bottom - caption.
    const Case cases[] = {
        {"classic frame, panel at the top", {1280, 1024, RECT{0, 30, 1280, 1024}, kFrame},
         19, 994 - 19, 1280 + 8, 1024 + 8},
        {"thin borders, tall caption", {800, 600, RECT{0, 0, 800, 600}, {1, 30, 1, 1}},
         29, 600 - 29, 802, 602},
        {"no frame (a browser page)", {500, 400, RECT{0, 0, 500, 400}, {}}, 0, 400, 500, 400},
        {"side borders thicker than top and bottom", {800, 600, RECT{0, 0, 800, 600},
         {6, 2, 6, 2}}, 0, 600, 812, 604},
        {"no screen size known", {0, 0, RECT{}, kFrame}, 19, 0, 0, 0},
    };
    for (const Case& c : cases) {
        display_.screen = c.screen;
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.caption) << c.name;
        EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), c.fullScreen) << c.name;
        EXPECT_EQ(GetSystemMetrics(SM_CXMAXTRACK), c.maxTrackWidth) << c.name;
        EXPECT_EQ(GetSystemMetrics(SM_CYMAXTRACK), c.maxTrackHeight) << c.name;
    }
}

// ---- Keys ------------------------------------------------------------------------

// A display reports only that a key went down or up; the core keeps the key
// state table and decides the message and its lParam, as the platform's
// keyboard driver does. The rows run in order: each sees the table the rows
// before it left.
TEST_F(CoreTest, KeysBecomeTheirMessagesWithThePlatformsLParam)
{
    struct Case {
        const char* name;
        UINT key;
        UINT scanCode;
        bool extended;
        bool pressed;
        bool alt;  // what the platform says of the Alt and Ctrl modifiers
        bool control;
        UINT message;
        LPARAM lParam;
    };
    constexpr bool kDown = true;
    constexpr bool kUp = false;
    // Bit 31, the transition bit, which every release sets.
    constexpr auto kReleased = static_cast<LPARAM>(0x80000000U);
    // Bit 30 marks a key already down and is set on every release, even a repeated one. Bit 24
    // marks an extended key, and bit 29 means Alt is held. For example, "S repeated" is 0x401F0001
    // because S was already down. The table is decided by the key's scan code as well as its
    // virtual key, so left and right Shift are tracked apart.
    const Case cases[] = {
        {"S pressed", 'S', 0x1F, false, kDown, false, false, WM_KEYDOWN, 0x001F0001},
        {"S repeated", 'S', 0x1F, false, kDown, false, false, WM_KEYDOWN, 0x401F0001},
        {"S released", 'S', 0x1F, false, kUp, false, false, WM_KEYUP, kReleased | 0x401F0001},
        {"S released again", 'S', 0x1F, false, kUp, false, false, WM_KEYUP, kReleased | 0x401F0001},
        {"Right arrow, extended", VK_RIGHT, 0x4D, true, kDown, false, false,
         WM_KEYDOWN, 0x014D0001},
        {"Right arrow released", VK_RIGHT, 0x4D, true, kUp, false, false, WM_KEYUP,
         kReleased | 0x414D0001},
        {"keypad 6 as Right, not extended", VK_RIGHT, 0x4D, false, kDown, false, false, WM_KEYDOWN,
         0x004D0001},
        {"keypad 6 released", VK_RIGHT, 0x4D, false, kUp, false, false, WM_KEYUP,
         kReleased | 0x404D0001},
        // Alt's own press has Alt held, its release has not.
        {"Alt pressed", VK_MENU, 0x38, false, kDown, false, false, WM_SYSKEYDOWN, 0x20380001},
        {"Alt repeated", VK_MENU, 0x38, false, kDown, true, false, WM_SYSKEYDOWN, 0x60380001},
        {"Alt released alone", VK_MENU, 0x38, false, kUp, true, false, WM_SYSKEYUP,
         kReleased | 0x40380001},
        {"Alt pressed again", VK_MENU, 0x38, false, kDown, false, false, WM_SYSKEYDOWN, 0x20380001},
        {"Alt+S", 'S', 0x1F, false, kDown, true, false, WM_SYSKEYDOWN, 0x201F0001},
        {"Alt+S released", 'S', 0x1F, false, kUp, true, false, WM_SYSKEYUP, kReleased | 0x601F0001},
        {"Alt released after S", VK_MENU, 0x38, false, kUp, true, false, WM_KEYUP,
         kReleased | 0x40380001},
        {"F10", VK_F10, 0x44, false, kDown, false, false, WM_SYSKEYDOWN, 0x00440001},
        {"F10 released", VK_F10, 0x44, false, kUp, false, false,
         WM_SYSKEYUP, kReleased | 0x40440001},
        // Ctrl pressed while Alt is held is an ordinary key that carries Alt;
        // its release with Alt still held ends the combination as a system key.
        {"Alt before Ctrl", VK_MENU, 0x38, false, kDown, false, false, WM_SYSKEYDOWN, 0x20380001},
        {"left Ctrl with Alt held", VK_CONTROL, 0x1D, false, kDown, true, false, WM_KEYDOWN,
         0x201D0001},
        {"left Ctrl released with Alt held", VK_CONTROL, 0x1D, false, kUp, true, true, WM_SYSKEYUP,
         kReleased | 0x601D0001},
        {"Alt released after Ctrl", VK_MENU, 0x38, false, kUp, true, false, WM_KEYUP,
         kReleased | 0x40380001},
        // Ctrl+Alt is AltGr to the platform: no system keys while Ctrl is held.
        {"right Ctrl", VK_CONTROL, 0x1D, true, kDown, false, false, WM_KEYDOWN, 0x011D0001},
        {"right Alt with Ctrl", VK_MENU, 0x38, true, kDown, false, true, WM_KEYDOWN, 0x21380001},
        {"Ctrl+Alt+S", 'S', 0x1F, false, kDown, true, true, WM_KEYDOWN, 0x201F0001},
        {"Ctrl+Alt+S released", 'S', 0x1F, false, kUp, true, true,
         WM_KEYUP, kReleased | 0x601F0001},
        {"right Ctrl released with Alt held", VK_CONTROL, 0x1D, true, kUp, true, true, WM_SYSKEYUP,
         kReleased | 0x611D0001},
        {"right Alt released", VK_MENU, 0x38, true, kUp, true, false,
         WM_KEYUP, kReleased | 0x41380001},
        // Shift by side: the right one is not down while the left one is.
        {"left Shift", VK_SHIFT, 0x2A, false, kDown, false, false, WM_KEYDOWN, 0x002A0001},
        {"right Shift too", VK_SHIFT, 0x36, false, kDown, false, false, WM_KEYDOWN, 0x00360001},
        {"left Shift released", VK_SHIFT, 0x2A, false, kUp, false, false, WM_KEYUP,
         kReleased | 0x402A0001},
        {"right Shift repeated", VK_SHIFT, 0x36, false, kDown, false, false,
         WM_KEYDOWN, 0x40360001},
        {"a key without a scan code", '4', 0, false, kDown, false, false, WM_KEYDOWN, 1},
    };
    HWND window = OpenValidWindow();
    const core::DisplayWindow id = core::DisplayWindowOf(window);
    DWORD time = 100;
    for (const Case& c : cases) {
        // Each event gets a fresh time, which the message must carry unchanged.
        core::OnKey(id, core::KeyEvent{c.key, c.scanCode, c.extended, c.pressed, c.alt, c.control,
                                       ++time});
        MSG message;
        ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE) << c.name;
        EXPECT_EQ(message.hwnd, window) << c.name;
        EXPECT_EQ(message.message, c.message) << c.name;
        EXPECT_EQ(message.wParam, c.key) << c.name;
        EXPECT_EQ(message.lParam, c.lParam) << c.name;
        EXPECT_EQ(message.time, time) << c.name;
    }
    // A zero virtual key, or an unknown window, must queue nothing, so the loop below runs dry at
    // once.
    core::OnKey(id, core::KeyEvent{0, 0x70, false, true, false, false, 16});
    core::OnKey(core::kNoDisplayWindow,
                core::KeyEvent{'S', 0x1F, false, true, false, false, 17});
    MSG message;
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1)
        << "no message for a key without a virtual-key code or a window";
}

// The platform sends no releases to a window that lost the keyboard; the
// keys held then are new presses when they come back.
TEST_F(CoreTest, LosingTheKeyboardForgetsTheKeysDownWithoutAMessage)
{
    HWND window = OpenValidWindow();
    const core::DisplayWindow id = core::DisplayWindowOf(window);
    core::OnKey(id, core::KeyEvent{'S', 0x1F, false, true, false, false, 1});
    core::OnKey(id, core::KeyEvent{VK_MENU, 0x38, false, true, false, false, 2});
    // Forgets the keys down on this window without sending any release, so S comes back as a fresh
    // press without bit 30.
    core::OnFocusLost(id);
    // One past the only id handed out, which no window has; the call must change nothing.
    core::OnFocusLost(id + 1);  // a window the core does not know
    core::OnKey(id, core::KeyEvent{'S', 0x1F, false, true, false, false, 3});
    core::OnKey(id, core::KeyEvent{VK_MENU, 0x38, false, false, false, false, 4});

    std::vector<std::pair<UINT, LPARAM>> received;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        received.emplace_back(message.message, message.lParam);
    }
    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {WM_KEYDOWN, 0x001F0001},
        {WM_SYSKEYDOWN, 0x20380001},
        {WM_KEYDOWN, 0x001F0001},  // a new press, not a repeat
        // Alt went down before: its release alone is no system key.
        {WM_KEYUP, static_cast<LPARAM>(0xC0380001U)},
    };
    EXPECT_EQ(received, expected);
}

// Alt+F4 closes the window through the default procedure, as the platform's
// does: WM_SYSCOMMAND SC_CLOSE, WM_CLOSE, destruction, the quit message.
TEST_F(CoreTest, AltF4ClosesTheWindowThroughTheDefaultProcedure)
{
    struct Case {
        const char* name;
        std::vector<core::KeyEvent> keys;
        bool closes;
    };
    // Key events differ only in their key and the Alt and Ctrl flags the display reports;
    // altWithControl is Alt pressed while Ctrl is held.
    const core::KeyEvent altDown = {VK_MENU, 0x38, false, true, false, false, 1};
    const core::KeyEvent controlDown = {VK_CONTROL, 0x1D, false, true, false, false, 1};
    const core::KeyEvent altWithControl = {VK_MENU, 0x38, false, true, false, true, 1};
    const core::KeyEvent f4 = {VK_F4, 0x3E, false, true, false, false, 2};
    const core::KeyEvent altF4 = {VK_F4, 0x3E, false, true, true, false, 2};
    const core::KeyEvent controlAltF4 = {VK_F4, 0x3E, false, true, true, true, 2};
    // Virtual keys F1 to F24 are consecutive, so VK_F1 + 2 is F3.
    const core::KeyEvent altF3 = {VK_F1 + 2, 0x3D, false, true, true, false, 2};
    const Case cases[] = {
        {"Alt, then F4", {altDown, altF4}, true},
        {"Alt held since before the window had the keyboard", {altF4}, true},
        {"F4 alone", {f4}, false},
        {"Alt+F3", {altDown, altF3}, false},
        {"Ctrl+Alt+F4", {controlDown, altWithControl, controlAltF4}, false},
    };
    for (const Case& c : cases) {
        // Each case starts over: a reset core, the class registered again, and a new window. The
        // display object stays, so its ids keep counting.
        SetUp();
        HWND window = OpenValidWindow();
        const core::DisplayWindow id = core::DisplayWindowOf(window);
        for (const core::KeyEvent& key : c.keys) {
            display_.arrived.push_back([id, key] { core::OnKey(id, key); });
        }
        const BOOL result = RunLoop();
        if (c.closes) {
            EXPECT_EQ(result, FALSE) << c.name << ": the quit message ends the loop";
            // One WM_SYSKEYDOWN per key event, then the closing chain; index keys.size() is
            // therefore the WM_SYSCOMMAND, whose wParam must be SC_CLOSE.
            std::vector<UINT> expected(c.keys.size(), WM_SYSKEYDOWN);
            expected.insert(expected.end(), {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
            EXPECT_EQ(Messages(), expected) << c.name;
            EXPECT_EQ(gReceived[c.keys.size()].wParam, SC_CLOSE) << c.name;
            EXPECT_EQ(display_.destroyed, (std::vector<core::DisplayWindow>{id})) << c.name;
        } else {
            EXPECT_EQ(result, -1) << c.name << ": the loop runs dry";
            // Without a close, each key yields exactly one message and nothing more, and no window
            // is destroyed.
            EXPECT_EQ(Messages().size(), c.keys.size()) << c.name;
            EXPECT_TRUE(display_.destroyed.empty()) << c.name;
        }
        TearDown();
        // display_ is not rebuilt by SetUp, so its destroy record is cleared by hand for the next
        // case.
        display_.destroyed.clear();
    }
}

// ShowWindow's command reaches the display as a decided state.
TEST_F(CoreTest, ShowCommandsReachTheDisplayDecided)
{
    struct Case {
        int command;
        core::ShowState state;
        BOOL wasShown;
    };
    // Rows depend on order: wasShown is whether the window was visible before the call. The first
    // command returns FALSE, SW_HIDE returns TRUE, and the command after the hide returns FALSE
    // again.
    const Case cases[] = {
        {SW_SHOWDEFAULT, core::ShowState::Normal, FALSE},
        {SW_SHOWMINIMIZED, core::ShowState::Minimized, TRUE},
        {SW_RESTORE, core::ShowState::Normal, TRUE},
        {SW_SHOWMAXIMIZED, core::ShowState::Maximized, TRUE},
        {SW_MINIMIZE, core::ShowState::Minimized, TRUE},
        {SW_HIDE, core::ShowState::Hidden, TRUE},
        {SW_SHOWMINNOACTIVE, core::ShowState::Minimized, FALSE},
        {SW_FORCEMINIMIZE, core::ShowState::Minimized, TRUE},
        {SW_SHOWNA, core::ShowState::Normal, TRUE},
        {SW_SHOWNOACTIVATE, core::ShowState::Normal, TRUE},
        {SW_SHOW, core::ShowState::Normal, TRUE},
        {SW_SHOWNORMAL, core::ShowState::Normal, TRUE},
    };
    HWND window = OpenValidWindow();
    for (const Case& c : cases) {
        EXPECT_EQ(ShowWindow(window, c.command), c.wasShown) << c.command;
        ASSERT_FALSE(display_.shown.empty());
        EXPECT_EQ(display_.shown.back().first, c.state) << c.command;
        EXPECT_EQ(display_.shown.back().second, c.wasShown != FALSE) << c.command;
    }
    // A null window changes nothing and returns FALSE.
    EXPECT_EQ(ShowWindow(nullptr, SW_SHOW), FALSE);
}

TEST_F(CoreTest, FailedCreationLeavesNoWindow)
{
    display_.failOpen = true;
    EXPECT_EQ(CreateWindowExA(0, "CoreTestClass", "", 0, 0, 0, 50, 50, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(gReceived.empty()) << "no WM_CREATE without a display window";

    display_.failOpen = false;
    // A WM_CREATE answer of -1 fails creation after it was sent. WM_DESTROY follows, and the
    // display window opened for it is destroyed.
    gCreateAnswer = -1;
    EXPECT_EQ(CreateWindowExA(0, "CoreTestClass", "", 0, 0, 0, 50, 50, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
    EXPECT_EQ(display_.destroyed.size(), 1U);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
}

TEST_F(CoreTest, ClosingDestroysTheWindowDropsItsMessagesAndEndsTheLoop)
{
    HWND window = OpenValidWindow();
    const core::DisplayWindow id = core::DisplayWindowOf(window);
    // The close request and a key arrive in the same Poll; the core queues WM_CLOSE and then the
    // key behind it.
    display_.arrived.push_back([id] {
        core::OnCloseRequested(id);
        core::OnKey(id, core::KeyEvent{'A', 0x1E, false, true, false, false, 0});
    });
    InvalidateRect(window, nullptr, TRUE);

    EXPECT_EQ(RunLoop(), FALSE);
    // WM_CLOSE's default destroys; the key queued behind it is dropped and
    // the invalid area never painted.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(display_.destroyed, (std::vector<core::DisplayWindow>{id}));
    // After destruction the handle is unknown, so a second destroy returns FALSE.
    EXPECT_EQ(DestroyWindow(window), FALSE) << "already gone";
}

TEST_F(CoreTest, AWindowDestroyedOutsideStillGetsDestroy)
{
    HWND window = OpenValidWindow();
    // Runs only from Wait, once the queue and Poll are empty, and reports the display window
    // already gone.
    display_.later.push_back(
        [id = core::DisplayWindowOf(window)] { core::OnDestroyedOutside(id); });
    MSG message;
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, 7U) << "the procedure's quit code from WM_DESTROY";
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY}));
    // The core must not ask the display to destroy a window the display itself reported gone, and
    // it must forget the mapping.
    EXPECT_TRUE(display_.destroyed.empty()) << "the display's window is gone already";
    EXPECT_EQ(core::DisplayWindowOf(window), core::kNoDisplayWindow);
}

TEST_F(CoreTest, TitlesReachTheDisplayAsBytesCutToTheirRoom)
{
    HWND window = OpenValidWindow();
    EXPECT_EQ(SetWindowTextA(window, "Wy\xf8" "eno \x8a\x9e"), TRUE);
    EXPECT_EQ(display_.title, "Wy\xf8" "eno \x8a\x9e");
    const std::string longTitle(5000, 'x');
    SetWindowTextA(window, longTitle.c_str());
    // A 5000-byte title reaches the display cut to its first 1023 bytes.
    EXPECT_EQ(display_.title, longTitle.substr(0, 1023));
    // A null text sets an empty title; a null window returns FALSE without reaching the display.
    SetWindowTextA(window, nullptr);
    EXPECT_EQ(display_.title, "");
    EXPECT_EQ(SetWindowTextA(nullptr, "x"), FALSE);
}

}  // namespace
