// The window side under abuse, over the recording backend: key floods, resize
// storms, every virtual-key code, minimising, and a paint that must not touch
// the heap.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "curve/settings.h"
#include "curve/trace.h"
#include "model.h"
#include "recorded_window.h"
#include "recording/recording.h"
#include "shell/wndproc.h"

namespace {

int gAllocations = 0;

}  // namespace

// Counts every allocation through operator new made while a test watches.
void* operator new(std::size_t size)
{
    ++gAllocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }

namespace {

namespace rec = winlite::recording;
using rec::Call;
using rec::CallKind;

using recorded::LastTitle;
const std::string& kPrefix = recorded::kTitlePrefix;

// Applies a key to the expected settings, by the tests' model; returns
// whether the key changes settings.
bool Apply(curve::CurveSettings& expected, WPARAM key)
{
    const model::Command command = model::CommandOf(static_cast<unsigned>(key));
    model::PressKey(expected, static_cast<unsigned>(key));
    return command != model::Command::Nothing && command != model::Command::Quit;
}

class ShellAbuseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        curve::Settings = curve::kInitialSettings;
        window_ = recorded::OpenCurveWindow();
        RunUntilIdle();
        rec::ClearCalls();
    }

    static void RunUntilIdle()
    {
        MSG message = {};
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            DispatchMessageA(&message);
        }
    }

    static int Count(CallKind kind) { return recorded::CountCalls(kind); }

    // The pixels of the last paint, in order, against the engine's trace
    // with repeated neighbours left out.
    static void ExpectLastPaintExact(int width, int height)
    {
        std::vector<curve::CurvePoint> set;
        for (const Call& call : rec::Calls()) {
            if (call.kind == CallKind::BeginPaint) {
                set.clear();
            } else if (call.kind == CallKind::SetPixel) {
                ASSERT_EQ(call.value, curve::Settings.penColor);
                set.push_back({static_cast<int>(call.a), static_cast<int>(call.b)});
            }
        }
        std::vector<curve::CurvePoint> traced;
        for (const model::Point& point : model::CurvePoints(curve::Settings, width, height)) {
            if (traced.empty() || traced.back().x != point.x || traced.back().y != point.y) {
                traced.push_back({point.x, point.y});
            }
        }
        std::vector<curve::CurvePoint> painted;
        for (const curve::CurvePoint& point : set) {
            if (painted.empty() || painted.back().x != point.x || painted.back().y != point.y) {
                painted.push_back(point);
            }
        }
        ASSERT_EQ(painted.size(), traced.size());
        for (std::size_t i = 0; i < traced.size(); ++i) {
            ASSERT_EQ(painted[i].x, traced[i].x) << i;
            ASSERT_EQ(painted[i].y, traced[i].y) << i;
        }
    }

    HWND window_ = nullptr;
};

TEST_F(ShellAbuseTest, AKeyFloodIsHandledKeyByKeyAndPaintedOnceAtTheEnd)
{
    // A short flood of bound and unbound keys: with Escape behind it the
    // program quits before the queue ever runs empty, so nothing is painted.
    const WPARAM keys[] = {VK_RIGHT, 'A', VK_UP, 'G', VK_F1, '4', VK_LEFT, VK_NUMPAD0 + 4, VK_HOME};
    for (const WPARAM key : keys) {
        rec::PostMessage(window_, WM_KEYDOWN, key, 0);
    }
    rec::PostMessage(window_, WM_KEYDOWN, VK_ESCAPE, 0);
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0U);
    EXPECT_EQ(Count(CallKind::BeginPaint), 0) << "Escape came before the queue ran empty";

    // Without Escape, the same keys are handled one by one and painted once.
    curve::Settings = curve::kInitialSettings;
    window_ = recorded::OpenCurveWindow();
    curve::CurveSettings expected = curve::kInitialSettings;
    for (const WPARAM key : keys) {
        Apply(expected, key);
        rec::PostMessage(window_, WM_KEYDOWN, key, 0);
    }
    while (!rec::QueueRanDry() && GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    EXPECT_EQ(Count(CallKind::BeginPaint), 1);
    // Up skips 8, 9 and 10 for ring 12; Left stops at the wheel + 1.
    EXPECT_EQ(LastTitle(), model::Title(expected, 600, 600));
    EXPECT_EQ(curve::Settings.penColor, model::DigitColour(4));

    // Ten thousand random keys from the same kinds end where the model does.
    rec::ClearCalls();
    std::mt19937 random(20261212);
    const WPARAM pool[] = {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT,
                           'S', 'X', 'D', 'C', 'F', 'V', 'G', 'B', '0', '5', '9', 'A', VK_TAB,
                           VK_F1, VK_NUMPAD0 + 3, VK_SPACE, 'Z', VK_RETURN};
    int bound = 0;
    for (int i = 0; i < 10000; ++i) {
        const WPARAM key = pool[random() % (sizeof pool / sizeof pool[0])];
        bound += Apply(expected, key) ? 1 : 0;
        rec::PostMessage(window_, WM_KEYDOWN, key, 0);
    }
    RunUntilIdle();
    EXPECT_EQ(model::SettingsDifference(curve::Settings, expected), "");
    EXPECT_EQ(Count(CallKind::InvalidateRect), bound);
    EXPECT_EQ(Count(CallKind::BeginPaint), 1) << "one paint after the flood";
    ExpectLastPaintExact(600, 600);
    EXPECT_EQ(LastTitle(), model::Title(expected, 600, 600));

    // Still answering afterwards.
    rec::ClearCalls();
    EXPECT_EQ(rec::SendMessage(window_, WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(rec::SendMessage(window_, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(LastTitle(), model::Title(expected, 600, 600));
}

TEST_F(ShellAbuseTest, AResizeStormEndsInOneExactPaint)
{
    std::mt19937 random(7);
    int width = 0;
    int height = 0;
    for (int i = 0; i < 200; ++i) {
        switch (i % 5) {
        case 0: width = 0; height = 0; break;
        case 1: width = 1; height = 1; break;
        default:
            width = static_cast<int>(random() % 1200);
            height = static_cast<int>(random() % 1200);
        }
        rec::ResizeClient(window_, width, height);
    }
    rec::ResizeClient(window_, 457, 803);
    EXPECT_EQ(Count(CallKind::InvalidateRect), 201);
    EXPECT_EQ(Count(CallKind::BeginPaint), 0);
    RunUntilIdle();
    EXPECT_EQ(Count(CallKind::BeginPaint), 1);
    ExpectLastPaintExact(457, 803);
    EXPECT_EQ(LastTitle(), kPrefix + "11 / 7   50%");
}

TEST_F(ShellAbuseTest, EveryVirtualKeyActsOnlyWhenBound)
{
    // Sent one by one, an unbound key (the keypad's digits among them) makes
    // no call at all and changes nothing.
    for (WPARAM key = 0; key < 256; ++key) {
        if (model::IsBound(static_cast<unsigned>(key))) {
            continue;
        }
        rec::ClearCalls();
        EXPECT_EQ(rec::SendMessage(window_, WM_KEYDOWN, key, 0), 0) << key;
        EXPECT_TRUE(rec::Calls().empty()) << "key " << key;
    }
    EXPECT_EQ(model::SettingsDifference(curve::Settings, model::Initial()), "");

    // Every code but Escape posted at once: only the bound ones step.
    rec::ClearCalls();
    curve::CurveSettings expected = curve::kInitialSettings;
    int bound = 0;
    for (WPARAM key = 0; key < 256; ++key) {
        if (key == VK_ESCAPE) {
            continue;
        }
        bound += Apply(expected, key) ? 1 : 0;
        rec::PostMessage(window_, WM_KEYDOWN, key, 0);
    }
    RunUntilIdle();
    EXPECT_EQ(bound, 26);
    EXPECT_EQ(Count(CallKind::InvalidateRect), bound);
    EXPECT_EQ(Count(CallKind::DestroyWindow), 0);
    EXPECT_EQ(model::SettingsDifference(curve::Settings, expected), "");
    ExpectLastPaintExact(600, 600);
}

TEST_F(ShellAbuseTest, MinimiseAndRestoreRepaintExactly)
{
    rec::ResizeClient(window_, 0, 0);  // minimised: the client area is empty
    RunUntilIdle();
    EXPECT_EQ(Count(CallKind::SetPixel), 0);
    EXPECT_EQ(LastTitle(), kPrefix + "11 / 7   50%");
    rec::ClearCalls();
    rec::ResizeClient(window_, 600, 600);
    RunUntilIdle();
    ExpectLastPaintExact(600, 600);
}

TEST_F(ShellAbuseTest, PaintingAllocatesNothing)
{
    curve::Settings = {50, 49, 100, 0x000000FF};
    rec::SetRecording(false);
    InvalidateRect(window_, nullptr, TRUE);
    gAllocations = 0;
    rec::SendMessage(window_, WM_PAINT, 0, 0);
    const int allocations = gAllocations;
    rec::SetRecording(true);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
