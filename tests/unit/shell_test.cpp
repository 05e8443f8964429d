// The window side over winlite's recording backend: every platform call the
// shell makes, in order.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curve/settings.h"
#include "curve/trace.h"
#include "model.h"
#include "recorded_window.h"
#include "recording/recording.h"
#include "shell/wndproc.h"

namespace {

namespace rec = winlite::recording;
using rec::Call;
using rec::CallKind;

using recorded::LastTitle;
const std::string& kPrefix = recorded::kTitlePrefix;

// Each test starts from the start settings and an empty 600 by 600 recording; OpenWindow creates
// the window and clears the calls that creation made, so the recorded calls begin with the test's
// own messages.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        curve::Settings = curve::kInitialSettings;
        rec::Reset(600, 600);
    }

    static HWND OpenWindow(int width = 600, int height = 600)
    {
        return recorded::OpenCurveWindow(width, height);
    }

    static std::vector<CallKind> Kinds()
    {
        std::vector<CallKind> kinds;
        for (const Call& call : rec::Calls()) {
            kinds.push_back(call.kind);
        }
        return kinds;
    }

    // Sends WM_PAINT straight to the window procedure, so the paint is recorded during this call.
    static void Paint(HWND window)
    {
        rec::SendMessage(window, WM_PAINT, 0, 0);
    }
};

TEST_F(ShellTest, SizeInvalidatesWithEraseAndNeverReachesTheDefault)
{
    HWND window = OpenWindow();
    // Widths include 0 and 1, and each height is half the width, so 2000 gives 2000 by 1000. Every
    // size, the unchanged 600 included, must yield exactly one InvalidateRect with erase over the
    // whole client area and no DefWindowProc call.
    for (const int width : {600, 300, 0, 1, 2000}) {
        rec::ClearCalls();
        rec::ResizeClient(window, width, width / 2);
        ASSERT_EQ(rec::Calls().size(), 1U);
        const Call& call = rec::Calls()[0];
        EXPECT_EQ(call.kind, CallKind::InvalidateRect);
        EXPECT_EQ(call.a, 1) << "erase";
        EXPECT_EQ(call.b, 1) << "whole client area";
    }
}

struct KeyCase {
    const char* name;
    WPARAM key;
    curve::CurveSettings before;  // at a bound of the key's step, or just inside it
};

const curve::Color kStart = model::Initial().penColor;

TEST_F(ShellTest, EveryBoundKeyStepsAndInvalidatesWithEraseEvenAtABound)
{
    // Several cases sit where the step changes nothing, such as S at ring 50, X at ring 8 beside
    // wheel 7, or 9 on colour 9; the key must still give one InvalidateRect with erase, while
    // model::PressKey supplies the expected settings.
    const KeyCase cases[] = {
        {"Right", VK_RIGHT, {11, 7, 50, kStart}},
        {"S", 'S', {50, 7, 50, kStart}},
        {"Left", VK_LEFT, {11, 7, 50, kStart}},
        {"X", 'X', {8, 7, 50, kStart}},
        {"Up", VK_UP, {11, 7, 50, kStart}},
        {"D", 'D', {12, 11, 50, kStart}},
        {"Down", VK_DOWN, {12, 5, 50, kStart}},
        {"C", 'C', {11, 1, 50, kStart}},
        {"Home", VK_HOME, {11, 7, 95, kStart}},
        {"F", 'F', {11, 7, 100, kStart}},
        {"End", VK_END, {11, 7, 5, kStart}},
        {"V", 'V', {11, 7, 100, kStart}},
        {"Page Up", VK_PRIOR, {11, 7, 100, kStart}},
        {"G", 'G', {11, 7, 50, kStart}},
        {"Page Down", VK_NEXT, {11, 7, 50, kStart}},
        {"B", 'B', {11, 7, 1, kStart}},
        {"digit 0", '0', {11, 7, 50, kStart}},
        {"digit 4", '4', {11, 7, 50, kStart}},
        {"digit 9", '9', {11, 7, 50, model::DigitColour(9)}},
    };
    HWND window = OpenWindow();
    for (const KeyCase& c : cases) {
        curve::CurveSettings after = c.before;
        model::PressKey(after, static_cast<unsigned>(c.key));
        curve::Settings = c.before;
        rec::ClearCalls();
        // The lParam holds a repeat count of 1 in its low word, and the key must be answered with
        // 0.
        EXPECT_EQ(rec::SendMessage(window, WM_KEYDOWN, c.key, 0x00010001), 0) << c.name;
        EXPECT_EQ(model::SettingsDifference(curve::Settings, after), "") << c.name;
        ASSERT_EQ(rec::Calls().size(), 1U) << c.name;
        EXPECT_EQ(rec::Calls()[0].kind, CallKind::InvalidateRect) << c.name;
        EXPECT_EQ(rec::Calls()[0].a, 1) << c.name;
        EXPECT_EQ(rec::Calls()[0].b, 1) << c.name;
    }
}

TEST_F(ShellTest, EscapeDestroysWithoutInvalidatingAndPostsQuitZero)
{
    HWND window = OpenWindow();
    rec::SendMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    // Escape makes exactly these two calls with no InvalidateRect, and the second call's recorded
    // argument is the exit code 0.
    EXPECT_EQ(Kinds(), (std::vector<CallKind>{CallKind::DestroyWindow, CallKind::PostQuitMessage}));
    EXPECT_EQ(rec::Calls()[1].a, 0);
}

TEST_F(ShellTest, PaintSetsEachTracedPixelInOrderSkippingRepeatsThenTheTitle)
{
    HWND window = OpenWindow(600, 500);
    // Ring 14 with stored wheel 7 is drawn with wheel 5, as the title checked at the end shows.
    curve::Settings = {14, 7, 50, 0x000000FF};
    long points = 0;
    std::vector<curve::CurvePoint> traced;  // without a point equal to the one before
    for (const model::Point& point : model::CurvePoints(curve::Settings, 600, 500)) {
        ++points;
        if (traced.empty() || traced.back().x != point.x || traced.back().y != point.y) {
            traced.push_back({point.x, point.y});
        }
    }
    // The trace must contain repeated neighbours, or the skipping checked below would go untested.
    ASSERT_LT(static_cast<long>(traced.size()), points) << "the trace repeats pixels";

    // The window is still invalid from the WM_SIZE sent at creation, so round 0 erases; round 1
    // paints with nothing invalid, and both rounds must set the same pixels.
    for (int round = 0; round < 2; ++round) {  // every paint, also with nothing changed
        rec::ClearCalls();
        Paint(window);
        // The first paint erases (inside BeginPaint), the second has nothing to erase.
        std::vector<Call> calls = rec::Calls();
        ASSERT_GE(calls.size(), 2U);
        if (round == 0) {
            ASSERT_EQ(calls[1].kind, CallKind::DefWindowProc);
            EXPECT_EQ(calls[1].a, WM_ERASEBKGND);
            calls.erase(calls.begin() + 1);
        }
        // After the erase is removed, the calls are BeginPaint, GetClientRect, one SetPixel per
        // traced pixel, EndPaint and SetWindowText, hence traced.size() + 4.
        ASSERT_EQ(calls.size(), traced.size() + 4);
        EXPECT_EQ(calls[0].kind, CallKind::BeginPaint);
        EXPECT_EQ(calls[1].kind, CallKind::GetClientRect);
        for (std::size_t i = 0; i < traced.size(); ++i) {
            const Call& call = calls[2 + i];
            ASSERT_EQ(call.kind, CallKind::SetPixel) << i;
            ASSERT_EQ(call.a, traced[i].x) << i;
            ASSERT_EQ(call.b, traced[i].y) << i;
            ASSERT_EQ(call.value, 0x000000FFU) << i;
        }
        EXPECT_EQ(calls[calls.size() - 2].kind, CallKind::EndPaint);
        EXPECT_EQ(calls.back().kind, CallKind::SetWindowText);
        // The title is set after EndPaint and names the wheel drawn, 5, not the stored 7.
        EXPECT_EQ(calls.back().text, kPrefix + "14 / 5   50%");
        // BeginPaint leaves the window valid, so no further paint is due.
        EXPECT_FALSE(rec::PaintPending(window));
    }
}

TEST_F(ShellTest, ErasingHappensInsideBeginPaintThroughTheDefault)
{
    HWND window = OpenWindow();
    rec::SendMessage(window, WM_KEYDOWN, VK_RIGHT, 0);
    rec::ClearCalls();
    Paint(window);
    const std::vector<Call>& calls = rec::Calls();
    ASSERT_GE(calls.size(), 3U);
    EXPECT_EQ(calls[0].kind, CallKind::BeginPaint);
    // A key step invalidates with erase, so BeginPaint records 1 as its first value and sends
    // WM_ERASEBKGND to the default procedure before GetClientRect.
    EXPECT_EQ(calls[0].a, 1);
    EXPECT_EQ(calls[1].kind, CallKind::DefWindowProc);
    EXPECT_EQ(calls[1].a, WM_ERASEBKGND);
}

TEST_F(ShellTest, TooSmallClientPaintsNothingButShowsTheStoredWheel)
{
    // Widths 19, 1 and 0 at height 100 must get no SetPixel between GetClientRect and EndPaint,
    // and the title then shows the stored wheel 7 instead of the 5 that a drawn curve shows.
    for (const int side : {19, 1, 0}) {
        HWND window = OpenWindow(side, 100);
        curve::Settings = {14, 7, 50, kStart};
        Paint(window);
        EXPECT_EQ(Kinds(), (std::vector<CallKind>{CallKind::BeginPaint, CallKind::DefWindowProc,
                                                  CallKind::GetClientRect, CallKind::EndPaint,
                                                  CallKind::SetWindowText}))
            << side;
        EXPECT_EQ(LastTitle(), kPrefix + "14 / 7   50%") << side;
    }
}

TEST_F(ShellTest, UnhandledMessagesReachTheDefaultUnchanged)
{
    struct Forwarded {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Keyboard, mouse, creation and an unknown message number must each reach DefWindowProc once
    // with message, wParam and lParam as sent, recorded as a, value and b; even WM_KEYUP of a
    // bound key steps nothing.
    const Forwarded cases[] = {
        {WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        {WM_MOUSEMOVE, 0x0001, (40 << 16) | 30},
        {WM_LBUTTONDOWN, 0x0001, (5 << 16) | 7},
        {WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC14D0001U)},
        {WM_CREATE, 0, 0},
        {0x7FFF, 123, -456},
    };
    HWND window = OpenWindow();
    for (const Forwarded& c : cases) {
        rec::ClearCalls();
        rec::SendMessage(window, c.message, c.wParam, c.lParam);
        ASSERT_EQ(rec::Calls().size(), 1U) << c.message;
        const Call& call = rec::Calls()[0];
        EXPECT_EQ(call.kind, CallKind::DefWindowProc);
        EXPECT_EQ(call.a, c.message);
        EXPECT_EQ(call.value, c.wParam);
        EXPECT_EQ(call.b, c.lParam);
    }
    EXPECT_EQ(curve::Settings.ringSize, 11);
}

TEST_F(ShellTest, CloseTakesTheDefaultPathToDestructionAndQuit)
{
    HWND window = OpenWindow();
    // WM_CLOSE goes only to the default procedure, and the DestroyWindow that follows ends in the
    // same PostQuitMessage that Escape gives.
    rec::SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(Kinds(), (std::vector<CallKind>{CallKind::DefWindowProc, CallKind::DestroyWindow,
                                              CallKind::PostQuitMessage}));
}

// Runs the whole program: start-up, the loop, the posted messages, the end.
int RunProgram(const std::vector<MSG>& posted, HINSTANCE previous = nullptr)
{
    // The messages are posted before WinMain runs, so its loop finds them already queued.
    for (const MSG& message : posted) {
        rec::PostMessage(message.hwnd, message.message, message.wParam, message.lParam);
    }
    // The result is WinMain's exit code: 1 and 2 come from the start-up failures tested below.
    return WinMain(nullptr, previous, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
}

TEST_F(ShellTest, StartUpRegistersCreatesShowsAndPaintsThroughTheLoop)
{
    rec::Reset(600, 600);
    // With nothing posted the loop runs until the queue is empty after the first paint.
    RunProgram({});
    EXPECT_TRUE(rec::QueueRanDry());

    // The class is looked up by name; every field must hold its exact value except the icon and
    // cursor, which only need to be loaded.
    const WNDCLASSA* windowClass = rec::RegisteredClass("WyrenoWndCls");
    ASSERT_NE(windowClass, nullptr);
    EXPECT_EQ(windowClass->style, 0U);
    EXPECT_EQ(windowClass->lpfnWndProc, &CurveWndProc);
    EXPECT_EQ(windowClass->cbClsExtra, 0);
    EXPECT_EQ(windowClass->cbWndExtra, 0);
    EXPECT_NE(windowClass->hIcon, nullptr);
    EXPECT_NE(windowClass->hCursor, nullptr);
    EXPECT_EQ(windowClass->hbrBackground,
              static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(windowClass->lpszMenuName, nullptr);

    const std::vector<Call>& calls = rec::Calls();
    std::vector<CallKind> order;
    for (const Call& call : calls) {
        // SetPixel and GetStockObject are left out of the order, so the list does not depend on
        // how many pixels the first paint sets.
        if (call.kind != CallKind::SetPixel && call.kind != CallKind::GetStockObject) {
            order.push_back(call.kind);
        }
    }
    const std::vector<CallKind> expected = {
        CallKind::GetSystemMetrics, CallKind::GetSystemMetrics, CallKind::LoadIcon,
        CallKind::LoadCursor,       CallKind::RegisterClass,    CallKind::CreateWindow,
        CallKind::DefWindowProc,    // WM_CREATE
        CallKind::InvalidateRect,   // the first WM_SIZE
        CallKind::ShowWindow,       CallKind::GetMessage,       CallKind::DispatchMessage,
        CallKind::BeginPaint,       CallKind::DefWindowProc,    // erase
        CallKind::GetClientRect,    CallKind::EndPaint,         CallKind::SetWindowText,
        CallKind::GetMessage,
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(calls[0].a, SM_CYFULLSCREEN);
    EXPECT_EQ(calls[1].a, SM_CYCAPTION);
    for (const Call& call : calls) {
        if (call.kind == CallKind::CreateWindow) {
            // The window is created at 80, 0 with size 700 by 719, and 0x00CF0000 is the
            // WS_OVERLAPPEDWINDOW style; the title stays empty until the first paint sets it.
            EXPECT_EQ(call.a, 80);
            EXPECT_EQ(call.b, 0);
            EXPECT_EQ(call.c, 700);
            EXPECT_EQ(call.d, 700 + 19);
            EXPECT_EQ(call.value, 0x00CF0000U);
            EXPECT_EQ(call.text, "");
        }
        if (call.kind == CallKind::ShowWindow) {
            EXPECT_EQ(call.a, SW_SHOWDEFAULT);
        }
    }
    EXPECT_EQ(LastTitle(), kPrefix + "11 / 7   50%");
}

TEST_F(ShellTest, RegistrationFailureGivesOneAndCreationFailureGivesTwo)
{
    // A failed registration ends the program with 1 and no call after RegisterClass; a failed
    // creation ends with 2 right after CreateWindow, and the class stays registered.
    rec::Reset();
    rec::FailRegisterClass(true);
    EXPECT_EQ(RunProgram({}), 1);
    EXPECT_EQ(rec::Calls().back().kind, CallKind::RegisterClass);

    rec::Reset();
    rec::FailCreateWindow(true);
    EXPECT_EQ(RunProgram({}), 2);
    EXPECT_EQ(rec::Calls().back().kind, CallKind::CreateWindow);
    EXPECT_NE(rec::RegisteredClass("WyrenoWndCls"), nullptr);
}

TEST_F(ShellTest, WithAPreviousInstanceRegistrationIsSkipped)
{
    rec::Reset();
    // The class is registered here by hand and any later registration is made to fail, so the run
    // shows that a non-null previous instance skips RegisterClass yet still creates, paints and
    // titles the window.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CurveWndProc;
    windowClass.lpszClassName = kCurveClassName;
    RegisterClassA(&windowClass);
    rec::ClearCalls();
    rec::FailRegisterClass(true);
    const auto previous = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
    RunProgram({}, previous);
    for (const Call& call : rec::Calls()) {
        EXPECT_NE(call.kind, CallKind::RegisterClass);
    }
    EXPECT_EQ(LastTitle(), kPrefix + "11 / 7   50%");
}

struct TitleCase {
    const char* name;
    std::vector<WPARAM> keys;
};

TEST_F(ShellTest, KeysFromTheStartGiveTheModelsTitles)
{
    // Each sequence starts from fresh settings and a fresh window, and the painted title must
    // match the model's. The last case lowers the wheel five times, from 7 to 2 (all coprime to
    // 11), and then lowers the ring seven times, from 11 to 4, stopping above the wheel; this
    // leaves stored wheel 2 and drawn wheel 1.
    const TitleCase cases[] = {
        {"Right", {VK_RIGHT}},
        {"Up", {VK_UP}},
        {"Home", {VK_HOME}},
        {"Page Down", {VK_NEXT}},
        {"ring raised three times: the wheel drawn is 5", {'S', 'S', 'S'}},
        {"ring 4, stored wheel 2", {'C', 'C', 'C', 'C', 'C', 'X', 'X', 'X', 'X', 'X', 'X', 'X'}},
    };
    for (const TitleCase& c : cases) {
        curve::Settings = curve::kInitialSettings;
        curve::CurveSettings expected = model::Initial();
        HWND window = OpenWindow();
        for (const WPARAM key : c.keys) {
            // Each key goes to the window and to the model in the same order, so both apply the
            // same steps.
            rec::SendMessage(window, WM_KEYDOWN, key, 0);
            model::PressKey(expected, static_cast<unsigned>(key));
        }
        Paint(window);
        EXPECT_EQ(LastTitle(), model::Title(expected, 600, 600)) << c.name;
    }
}

}  // namespace
