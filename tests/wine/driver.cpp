// End-to-end checks of Wyreno.exe: starts it, drives its window with real
// window messages and checks the title, the window's placement, the pixels
// on the screen and the exit codes.
//   wine_driver.exe [window] [keys] [ends] [abuse] [start]    (no argument: all groups)
// Prints each failed check; exits with 1 when any failed.
#include <windows.h>

#include <float.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

#include "curve/settings.h"
#include "model.h"
#include "program_probe.h"
#include "startup_probe.h"

namespace {

using probe::Check;

constexpr int kWindowLeft = 80;
constexpr int kWindowTop = 0;

// Client size for the key checks: big enough for every curve to show its
// shape, small enough to read back quickly.
constexpr int kKeyClientSide = 400;

std::string ProgramPath()
{
    return probe::SiblingPath("Wyreno.exe");
}

// The settings after pressing the keys, one after the other, from these.
curve::CurveSettings AfterKeys(curve::CurveSettings settings, std::initializer_list<WPARAM> keys)
{
    for (const WPARAM key : keys) {
        model::PressKey(settings, static_cast<unsigned>(key));
    }
    return settings;
}

// The title's status for the settings on the window's present client.
std::string StatusOf(HWND window, const curve::CurveSettings& settings)
{
    RECT client = {};
    GetClientRect(window, &client);
    return model::StatusText(settings, client.right, client.bottom);
}

// Starts the program under the driver's debugger, so that a fault that Wine
// would swallow is still seen, and waits for its first paint. When that
// fails, the program is already finished.
bool StartProgram(probe::Program& program)
{
    if (probe::StartWatched(ProgramPath(), program) && probe::WaitForPaintedWindow(program)) {
        return true;
    }
    probe::Finish(program);
    return false;
}

// Starts the program as StartProgram does and gives it the client size that
// the key checks read back quickly.
bool StartProgramForKeys(probe::Program& program)
{
    if (!StartProgram(program)) {
        return false;
    }
    probe::ResizeClient(program.window, kKeyClientSide, kKeyClientSide);
    return true;
}

void CheckExit(const probe::Program& program, DWORD expected, const char* how)
{
    DWORD exitCode = 0;
    const bool ended = probe::WaitForExit(program, exitCode);
    Check(ended, "%s: the program did not end", how);
    if (ended) {
        Check(exitCode == expected, "%s: exit code %lu, expected %lu", how, exitCode, expected);
    }
}

// Ends the program with Escape, as the groups do when they are done.
void EndWithEscape(probe::Program& program)
{
    probe::PressKey(program.window, VK_ESCAPE);
    CheckExit(program, 0, "Escape");
    probe::CheckNoExceptions(program, "at the end");
    probe::Finish(program);
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// The window opens at (80, 0), as wide as the full-screen client height and
// taller by one caption, within the track size the platform allows.
void CheckPlacement(HWND window)
{
    const int side = GetSystemMetrics(SM_CYFULLSCREEN);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int width =
        Clamp(side, GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CXMAXTRACK));
    const int height =
        Clamp(side + caption, GetSystemMetrics(SM_CYMINTRACK), GetSystemMetrics(SM_CYMAXTRACK));
    RECT frame;
    GetWindowRect(window, &frame);
    std::printf("screen %dx%d, full-screen client height %d, caption %d, largest window %dx%d: "
                "window (%ld,%ld) %ldx%ld\n",
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), side, caption,
                GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK), frame.left,
                frame.top, frame.right - frame.left, frame.bottom - frame.top);
    Check(frame.left == kWindowLeft && frame.top == kWindowTop &&
              frame.right - frame.left == width && frame.bottom - frame.top == height,
          "window at (%ld,%ld) size %ldx%ld, expected (%d,%d) size %dx%d", frame.left, frame.top,
          frame.right - frame.left, frame.bottom - frame.top, kWindowLeft, kWindowTop, width,
          height);
}

// --- window: first paint, placement, resizing, colour ----------------------

struct SizeCase {
    int width;
    int height;
};

void ResizeAndCheck(HWND window, const SizeCase& size, const curve::CurveSettings& settings)
{
    char when[64];
    std::snprintf(when, sizeof when, "client %dx%d", size.width, size.height);
    const SIZE actual = probe::ResizeClient(window, size.width, size.height);
    Check(actual.cx == size.width && actual.cy == size.height, "%s: got client %ldx%ld", when,
          actual.cx, actual.cy);
    probe::CheckTitle(window, model::StatusText(settings, size.width, size.height).c_str(), when);
    probe::CheckPicture(window, settings, when);
}

void WindowGroup()
{
    probe::Program program;
    if (!StartProgram(program)) {
        return;
    }
    HWND window = program.window;
    const curve::CurveSettings initial = model::Initial();
    probe::CheckTitle(window, StatusOf(window, initial).c_str(), "first paint");
    CheckPlacement(window);
    RECT initialFrame;
    GetWindowRect(window, &initialFrame);
    probe::CheckPicture(window, initial, "first paint");

    const SizeCase initialSizes[] = {
        {400, 300},  // wide: the curve keeps to the left square
        {301, 451},  // tall and odd
        {200, 20},   // the smallest side that still draws
        {200, 19},   // too small: black
    };
    for (const SizeCase& size : initialSizes) {
        ResizeAndCheck(window, size, initial);
    }

    // Ring 10 with stored wheel 8: the curve uses wheel 7, the largest size
    // below 8 without a common factor with 10.
    probe::PressKey(window, VK_UP);
    probe::PressKey(window, VK_LEFT);
    const curve::CurveSettings shared = AfterKeys(initial, {VK_UP, VK_LEFT});
    const SizeCase sharedSizes[] = {
        {360, 240},
        {200, 19},  // nothing traced: the title shows the stored wheel
        {200, 0},
        {200, 20},
    };
    for (const SizeCase& size : sharedSizes) {
        ResizeAndCheck(window, size, shared);
    }

    SetWindowPos(window, nullptr, 0, 0, initialFrame.right - initialFrame.left,
                 initialFrame.bottom - initialFrame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    probe::Settle(window);
    probe::CheckTitle(window, StatusOf(window, shared).c_str(), "initial size again");
    probe::CheckPicture(window, shared, "initial size again");

    probe::PressKey(window, '4');
    probe::Settle(window);
    probe::CheckTitle(window, StatusOf(window, shared).c_str(), "digit 4");
    probe::CheckPicture(window, AfterKeys(shared, {'4'}), "digit 4: red");

    EndWithEscape(program);
}

// --- keys: the key table, its bounds, unbound keys, colours ------------------

struct KeyRow {
    const char* name;
    WPARAM key;
    int presses;
};

// From the initial 11 / 7 / 50 %, one row after the other; after each row the
// title and the picture show the settings the model reaches with the same keys.
const KeyRow kKeyRows[] = {
    // Each binding once.
    {"Right", VK_RIGHT, 1},
    {"S", 'S', 1},
    {"Left", VK_LEFT, 1},
    {"X", 'X', 1},
    {"Up", VK_UP, 1},
    {"D", 'D', 1},
    {"Down", VK_DOWN, 1},
    {"C", 'C', 1},
    {"Home", VK_HOME, 1},
    {"F", 'F', 1},
    {"End", VK_END, 1},
    {"V", 'V', 1},
    {"PageUp", VK_PRIOR, 1},
    {"G", 'G', 1},
    {"PageDown", VK_NEXT, 1},
    {"B", 'B', 1},
    // The wheel skips sizes that share a factor with the ring, and stops
    // below the ring; the ring stops above the wheel.
    {"S", 'S', 1},
    {"Up past 8, 9, 10", VK_UP, 1},
    {"Up at ring - 1", VK_UP, 1},
    {"D at ring - 1", 'D', 1},
    {"Left at wheel + 1", VK_LEFT, 1},
    {"X at wheel + 1", 'X', 1},
    {"Down past 10, 9, 8", VK_DOWN, 1},
    // A ring change can leave a stored wheel with a common factor: the
    // curve and the title use the next smaller coprime size.
    {"Left", VK_LEFT, 1},
    {"Up", VK_UP, 1},
    {"Left to ring 10, wheel 8", VK_LEFT, 1},
    {"Up from stored 8", VK_UP, 1},
    {"Down past 8", VK_DOWN, 1},
    {"C down to 1", 'C', 2},
    {"Down at 1", VK_DOWN, 1},
    {"C at 1", 'C', 1},
    {"Up to 9", VK_UP, 3},
    {"Right up to 50", VK_RIGHT, 40},
    {"Right at 50", VK_RIGHT, 1},
    {"S at 50", 'S', 1},
    // The pen: coarse steps clamp to 10..100, fine steps to 1..100.
    {"Home up to 100", VK_HOME, 5},
    {"Home at 100", VK_HOME, 1},
    {"F at 100", 'F', 1},
    {"PageUp at 100", VK_PRIOR, 1},
    {"G at 100", 'G', 1},
    {"B down to 95", 'B', 5},
    {"F from 95", 'F', 1},
    {"End down to 10", VK_END, 9},
    {"End at 10", VK_END, 1},
    {"V at 10", 'V', 1},
    {"PageDown down to 1", VK_NEXT, 9},
    {"PageDown at 1", VK_NEXT, 1},
    {"B at 1", 'B', 1},
    {"PageUp to 5", VK_PRIOR, 4},
    {"End at 5", VK_END, 1},
    {"PageDown to 5", VK_NEXT, 5},
    {"V at 5", 'V', 1},
};

struct NamedKey {
    const char* name;
    WPARAM key;
};

// Keys without a binding, among them neighbours of the bound letters and
// keys that other programs use.
const NamedKey kUnboundKeys[] = {
    {"A", 'A'},          {"W", 'W'},         {"E", 'E'},          {"Z", 'Z'},
    {"H", 'H'},          {"N", 'N'},         {"Tab", VK_TAB},     {"Space", VK_SPACE},
    {"Enter", VK_RETURN}, {"F1", VK_F1},     {"Insert", VK_INSERT}, {"Delete", VK_DELETE},
    {"Shift", VK_SHIFT}, {"Add", VK_ADD},    {"Subtract", VK_SUBTRACT},
};

// Presses a key and checks whether the window was painted because of it.
void PressAndCheckPaint(HWND window, const char* name, WPARAM key, bool paints)
{
    probe::MarkTitle(window);
    probe::PressKey(window, key);
    probe::Settle(window);
    const bool painted = !probe::TitleIsMarker(window);
    Check(painted == paints, "%s: %s", name,
          paints ? "the window was not repainted" : "the window was repainted");
}

// Keys that change nothing and paint nothing; then a bound key at its bound
// repaints and shows that the settings are still the same.
void CheckKeysWithoutEffect(HWND window, const curve::CurveSettings& settings, const char* status)
{
    for (const NamedKey& key : kUnboundKeys) {
        PressAndCheckPaint(window, key.name, key.key, false);
    }
    // The numeric keypad's digits have codes of their own: no colour.
    for (int digit = 0; digit <= 9; ++digit) {
        char name[32];
        std::snprintf(name, sizeof name, "keypad %d", digit);
        PressAndCheckPaint(window, name, static_cast<WPARAM>(VK_NUMPAD0 + digit), false);
    }
    PressAndCheckPaint(window, "Right at 50, after keys without effect", VK_RIGHT, true);
    probe::CheckTitle(window, status, "after keys without effect");
    probe::CheckPicture(window, settings, "after keys without effect");
}

void KeysGroup()
{
    probe::Program program;
    if (!StartProgramForKeys(program)) {
        return;
    }
    HWND window = program.window;

    curve::CurveSettings expected = model::Initial();
    for (const KeyRow& row : kKeyRows) {
        for (int press = 0; press < row.presses; ++press) {
            PressAndCheckPaint(window, row.name, row.key, true);
            model::PressKey(expected, static_cast<unsigned>(row.key));
        }
        probe::CheckTitle(window, StatusOf(window, expected).c_str(), row.name);
        probe::CheckPicture(window, expected, row.name);
    }

    // The rows end with the ring at 50, where Right changes nothing.
    Check(expected.ringSize == model::kLargestRing, "the key rows end with ring %d, not %d",
          expected.ringSize, model::kLargestRing);
    CheckKeysWithoutEffect(window, expected, StatusOf(window, expected).c_str());

    // Each digit of the main keyboard selects its colour from the palette.
    for (int digit = 0; digit <= 9; ++digit) {
        char name[32];
        std::snprintf(name, sizeof name, "digit %d", digit);
        PressAndCheckPaint(window, name, static_cast<WPARAM>('0' + digit), true);
        model::PressKey(expected, static_cast<unsigned>('0' + digit));
        probe::CheckTitle(window, StatusOf(window, expected).c_str(), name);
        probe::CheckPicture(window, expected, name);
    }

    EndWithEscape(program);
}

// --- ends: how the program finishes ------------------------------------------

struct Ending {
    const char* how;
    UINT message;
    WPARAM wParam;
};

void RunHarness(const char* mode, DWORD expected)
{
    probe::Program program;
    if (probe::Start(probe::SiblingPath("shell_harness.exe"), mode, program)) {
        char how[64];
        std::snprintf(how, sizeof how, "shell harness %s", mode);
        CheckExit(program, expected, how);
    }
    probe::Finish(program);
}

void EndsGroup()
{
    // Escape, the close box (WM_CLOSE) and the window menu's Close all
    // destroy the window and end the message loop with 0.
    const Ending endings[] = {
        {"Escape", WM_KEYDOWN, VK_ESCAPE},
        {"WM_CLOSE", WM_CLOSE, 0},
        {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE},
    };
    for (const Ending& ending : endings) {
        probe::Program program;
        if (StartProgram(program)) {
            PostMessageA(program.window, ending.message, ending.wParam, 0);
            CheckExit(program, 0, ending.how);
            Check(IsWindow(program.window) == 0, "%s: the window still exists", ending.how);
            probe::Finish(program);
        }
    }

    // WinMain itself, in a process that sets up the failure first.
    RunHarness("class-taken", 1);
    RunHarness("window-refused", 2);
    RunHarness("first-paint", 0);
}

// --- abuse: floods of keys and resizes, every key code, minimising ------------

// Applies one key-down to the expected settings, by the tests' model.
void ApplyKey(curve::CurveSettings& expected, WPARAM key)
{
    model::PressKey(expected, static_cast<unsigned>(key));
}

// The status the title shows for the expected settings in the window's
// current client area.
std::string ModelStatus(HWND window, const curve::CurveSettings& expected)
{
    RECT client = {};
    GetClientRect(window, &client);
    return model::StatusText(expected, client.right, client.bottom);
}

// The title and the picture both show the model.
void CheckShowsModel(HWND window, const curve::CurveSettings& expected, const char* when)
{
    probe::CheckTitle(window, ModelStatus(window, expected).c_str(), when);
    probe::CheckPicture(window, expected, when);
}

void CheckStillRunning(const probe::Program& program, const char* when)
{
    Check(probe::IsRunning(program), "%s: the program ended", when);
    Check(IsWindow(program.window) != 0, "%s: the window is gone", when);
    probe::CheckNoExceptions(program, when);
}

// Whether the program still answers a sent message within five seconds;
// the checks stop when it does not, since a hung program would block them.
bool Answers(HWND window, const char* when)
{
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
    Check(answered, "%s: a sent WM_NULL was not answered (error %lu)", when, GetLastError());
    return answered;
}

// Generous: the program normally handles a chunk of keys in well under a second.
constexpr DWORD kDrainTimeoutMs = 30000;

// Waits until the program has handled the keys posted so far.
void WaitForKeys(HWND window, const char* when)
{
    Check(probe::WaitForPostedMessages(window, kDrainTimeoutMs),
          "%s: the posted keys were not handled within %lu s", when, kDrainTimeoutMs / 1000);
}

// Windows keeps at most 10,000 posted messages per thread and refuses posts
// beyond that, so a program that fell behind the flood could make posts
// fail. The flood goes out in chunks well below that limit, each posted
// without waiting, and the driver waits for the queue to drain between
// chunks. (A SendMessageTimeoutA WM_NULL round trip would not wait for the
// drain: a thread handles sent messages ahead of its posted ones.)
constexpr int kFloodKeys = 10000;
constexpr int kFloodChunk = 2500;

// Keys of the flood: every binding, some digits, and keys without a binding.
const WPARAM kFloodPool[] = {
    VK_RIGHT, VK_LEFT, VK_UP,    VK_DOWN,  VK_HOME,   VK_END,       VK_PRIOR, VK_NEXT,
    'S',      'X',     'D',      'C',      'F',       'V',          'G',      'B',
    '0',      '5',     '9',      'A',      'Z',       VK_TAB,       VK_F1,    VK_SPACE,
    VK_RETURN, VK_SHIFT, VK_DELETE, VK_NUMPAD3, VK_ADD, VK_OEM_MINUS,
};

// A key whose step changes the title's status from the model's, for the
// check that the program still takes keys after the flood.
WPARAM KeyThatChangesStatus(HWND window, const curve::CurveSettings& expected)
{
    const std::string before = ModelStatus(window, expected);
    const WPARAM candidates[] = {VK_RIGHT, VK_LEFT, VK_DOWN};
    for (const WPARAM key : candidates) {
        curve::CurveSettings after = expected;
        ApplyKey(after, key);
        if (ModelStatus(window, after) != before) {
            return key;
        }
    }
    // Not reached: Right and Left both stop only at ring 50 with wheel 49,
    // where Down moves the wheel.
    return VK_RIGHT;
}

void CheckKeyFlood()
{
    probe::Program program;
    if (!StartProgramForKeys(program)) {
        return;
    }
    HWND window = program.window;

    // The title and the picture are checked after every chunk, not only at
    // the end: stopping at the bounds wipes out the effect of many keys. With
    // this seed, a program that ignored any one bound key of the pool would
    // show it at one of the checkpoints.
    std::mt19937 random(20261212);
    curve::CurveSettings expected = model::Initial();
    int failedPosts = 0;
    for (int posted = 0; posted < kFloodKeys;) {
        for (int i = 0; i < kFloodChunk && posted < kFloodKeys; ++i, ++posted) {
            const WPARAM key = kFloodPool[random() % (sizeof kFloodPool / sizeof kFloodPool[0])];
            ApplyKey(expected, key);
            failedPosts += PostMessageA(window, WM_KEYDOWN, key, 0) != 0 ? 0 : 1;
        }
        char when[64];
        std::snprintf(when, sizeof when, "key flood, after %d posted keys", posted);
        WaitForKeys(window, when);
        CheckShowsModel(window, expected, when);
    }
    Check(failedPosts == 0, "key flood: %d of %d posts failed", failedPosts, kFloodKeys);
    CheckStillRunning(program, "after the key flood");
    if (!Answers(window, "after the key flood")) {
        probe::Finish(program);
        return;
    }
    const WPARAM key = KeyThatChangesStatus(window, expected);
    ApplyKey(expected, key);
    probe::PressKey(window, key);
    probe::Settle(window);
    CheckShowsModel(window, expected, "one more key after the flood");

    EndWithEscape(program);
}

// The ways the storm resizes the window, in turn: waiting for the program
// each time, or queueing the change (SWP_ASYNCWINDOWPOS) and going on.
enum class ResizeWay { kSetWindowPos, kAsyncSetWindowPos, kMoveWindow };

constexpr int kStormResizes = 200;

// Window sizes for the storm, one kind after the other: 0 x 0 and 1 x 1,
// windows around a client area with sides below 20, and any size up to 700.
// The platform clamps a window to its smallest tracking size, so the tiny
// ones leave a client area that is wide enough but only 0 to 19 pixels high:
// empty, or too small to draw in.
SIZE StormSize(int index, const SIZE& frameExtra, std::mt19937& random)
{
    switch (index % 4) {
    case 0:
        return SIZE{0, 0};
    case 1:
        return SIZE{1, 1};
    case 2:
        return SIZE{frameExtra.cx + static_cast<LONG>(random() % 20),
                    frameExtra.cy + static_cast<LONG>(random() % 20)};
    default:
        return SIZE{static_cast<LONG>(random() % 701), static_cast<LONG>(random() % 701)};
    }
}

void CheckResizeStorm()
{
    probe::Program program;
    if (!StartProgram(program)) {
        return;
    }
    HWND window = program.window;
    RECT frame = {};
    GetWindowRect(window, &frame);
    // What the borders and the caption add to a client area.
    RECT border = {0, 0, 0, 0};
    AdjustWindowRectEx(&border, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    const SIZE frameExtra = {border.right - border.left, border.bottom - border.top};
    std::mt19937 random(7);
    const ResizeWay ways[] = {ResizeWay::kSetWindowPos, ResizeWay::kAsyncSetWindowPos,
                              ResizeWay::kMoveWindow};
    for (int i = 0; i < kStormResizes; ++i) {
        const SIZE size = StormSize(i, frameExtra, random);
        switch (ways[i % 3]) {
        case ResizeWay::kSetWindowPos:
            SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        case ResizeWay::kAsyncSetWindowPos:
            SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
            break;
        case ResizeWay::kMoveWindow:
            MoveWindow(window, frame.left, frame.top, size.cx, size.cy, TRUE);
            break;
        }
    }
    CheckStillRunning(program, "after the resize storm");
    if (!Answers(window, "after the resize storm")) {
        probe::Finish(program);
        return;
    }

    // The final size follows the queued ones, so it is the one that stays.
    const SIZE finalSize = probe::ResizeClient(window, 360, 300);
    Check(finalSize.cx == 360 && finalSize.cy == 300,
          "after the resize storm: got client %ldx%ld", finalSize.cx, finalSize.cy);
    CheckShowsModel(window, model::Initial(), "after the resize storm");

    EndWithEscape(program);
}

// Every virtual-key code but Escape, once each, from 0xFF down to 0, with
// the title and the picture checked after every 32 codes. Going down, a code
// above the digits that wrongly selected a colour (a keypad digit, say)
// shows before the digits themselves change the colour.
constexpr int kKeyCodesPerCheck = 32;

void CheckEveryKeyCode()
{
    probe::Program program;
    if (!StartProgramForKeys(program)) {
        return;
    }
    HWND window = program.window;

    curve::CurveSettings expected = model::Initial();
    int failedPosts = 0;
    for (int code = 0xFF; code >= 0; --code) {
        const auto key = static_cast<WPARAM>(code);
        if (key != VK_ESCAPE) {
            ApplyKey(expected, key);
            failedPosts += PostMessageA(window, WM_KEYDOWN, key, 0) != 0 ? 0 : 1;
        }
        if (code % kKeyCodesPerCheck == 0) {
            char when[64];
            std::snprintf(when, sizeof when, "key codes 0x%02X to 0xFF", code);
            WaitForKeys(window, when);
            CheckShowsModel(window, expected, when);
        }
    }
    Check(failedPosts == 0, "every key code: %d posts failed", failedPosts);
    CheckStillRunning(program, "every key code");

    EndWithEscape(program);
}

struct ShowWay {
    const char* name;
    void (*minimise)(HWND);
    void (*restore)(HWND);
};

const ShowWay kShowWays[] = {
    {"ShowWindow", [](HWND window) { ShowWindow(window, SW_MINIMIZE); },
     [](HWND window) { ShowWindow(window, SW_RESTORE); }},
    {"WM_SYSCOMMAND", [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); },
     [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0); }},
};

constexpr DWORD kShowTimeoutMs = 5000;
constexpr DWORD kShowPollMs = 20;

// Polls until the window is (or is no longer) minimised.
bool WaitForIconic(HWND window, bool iconic)
{
    const DWORD start = GetTickCount();
    while ((IsIconic(window) != 0) != iconic) {
        if (GetTickCount() - start >= kShowTimeoutMs) {
            return false;
        }
        Sleep(kShowPollMs);
    }
    return true;
}

// Minimises and restores the window, with a key pressed while it is
// minimised: the restored window shows the settings that key left.
void CheckMinimiseRestore()
{
    probe::Program program;
    if (!StartProgramForKeys(program)) {
        return;
    }
    HWND window = program.window;

    curve::CurveSettings expected = model::Initial();
    for (const ShowWay& way : kShowWays) {
        char when[64];
        std::snprintf(when, sizeof when, "minimised by %s", way.name);
        way.minimise(window);
        Check(WaitForIconic(window, true), "%s: the window is not minimised", when);
        ApplyKey(expected, VK_UP);
        probe::PressKey(window, VK_UP);
        probe::Settle(window);
        CheckStillRunning(program, when);

        std::snprintf(when, sizeof when, "restored by %s", way.name);
        way.restore(window);
        Check(WaitForIconic(window, false), "%s: the window is still minimised", when);
        probe::Settle(window);
        RECT client = {};
        GetClientRect(window, &client);
        Check(client.right == kKeyClientSide && client.bottom == kKeyClientSide,
              "%s: client %ldx%ld", when, client.right, client.bottom);
        CheckShowsModel(window, expected, when);
        CheckStillRunning(program, when);
    }

    EndWithEscape(program);
}

void AbuseGroup()
{
    CheckKeyFlood();
    CheckResizeStorm();
    CheckEveryKeyCode();
    CheckMinimiseRestore();
}

// --- start: what the start-up hands to WinMain, and the show command ------

// A start of startup_probe.exe (the program's start-up with a WinMain that
// reports its arguments) and what its WinMain must be given.
struct StartupCase {
    const char* commandLine;  // as the starting program passes it
    DWORD flags;              // STARTUPINFO's dwFlags, besides the standard handles
    WORD showWindow;          // and its wShowWindow
    const char* arguments;    // the command line WinMain must get
    int showCommand;          // the show command WinMain must get
};

const StartupCase kStartupCases[] = {
    // The program's name quoted, with spaces in it; the text after it is kept
    // as it is. Without STARTF_USESHOWWINDOW, wShowWindow does not count.
    {"\"C:\\Program Files\\Wy reno\\Wyreno.exe\" first  \"second part\"", 0, SW_SHOWMAXIMIZED,
     "first  \"second part\"", SW_SHOWDEFAULT},
    {"\"C:\\Program Files\\Wy reno\\Wyreno.exe\"", STARTF_USESHOWWINDOW, SW_SHOWMINNOACTIVE, "",
     SW_SHOWMINNOACTIVE},
    // Unquoted, the name ends at the first blank; all blanks after it go.
    {"Wyreno.exe \t  first", STARTF_USESHOWWINDOW, SW_SHOWMAXIMIZED, "first", SW_SHOWMAXIMIZED},
    {"Wyreno.exe", 0, 0, "", SW_SHOWDEFAULT},
    // A zero show command counts as well when the flag says it is there.
    {"Wyreno.exe  ", STARTF_USESHOWWINDOW, SW_HIDE, "", SW_HIDE},
    // Without its closing quote the name runs to the end.
    {"\"C:\\Wy reno.exe first", STARTF_USESHOWWINDOW, SW_SHOWNORMAL, "", SW_SHOWNORMAL},
};

// Runs startup_probe.exe for one case and returns its report and exit code.
bool RunStartupProbe(const StartupCase& startupCase, std::string& report, DWORD& exitCode)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (CreatePipe(&readEnd, &writeEnd, &inheritable, 0) == 0) {
        Check(false, "cannot create a pipe (error %lu)", GetLastError());
        return false;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = startupCase.flags | STARTF_USESTDHANDLES;
    startup.wShowWindow = startupCase.showWindow;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::string commandLine = startupCase.commandLine;
    const std::string path = probe::SiblingPath("startup_probe.exe");
    PROCESS_INFORMATION process = {};
    const bool started = CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process) != 0;
    Check(started, "cannot start %s (error %lu)", path.c_str(), GetLastError());
    CloseHandle(writeEnd);
    if (started) {
        char buffer[kStartupReportSize];
        DWORD length = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &length, nullptr) != 0 && length > 0) {
            report.append(buffer, length);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return started;
}

// The start-up sets the x87 precision control to 53 bits, also when it was
// 64 bits before (the probe's entry point leaves it there), as this
// driver's runtime did before main: the pixels this driver expects are
// rounded as the program rounds them.
void CheckStartup()
{
    const unsigned precision = _controlfp(0, 0) & _MCW_PC;
    Check(precision == _PC_53, "the driver's x87 precision control is %#x, not 53 bits (%#x)",
          precision, static_cast<unsigned>(_PC_53));
    for (const StartupCase& startupCase : kStartupCases) {
        std::string report;
        DWORD exitCode = 0;
        if (!RunStartupProbe(startupCase, report, exitCode)) {
            continue;
        }
        char expected[kStartupReportSize];
        std::snprintf(expected, sizeof expected,
                      "instance module, previous none, precision %#x, show %d, arguments [%s]\n",
                      precision, startupCase.showCommand, startupCase.arguments);
        Check(report == expected, "start-up with [%s]: WinMain got \"%s\", expected \"%s\"",
              startupCase.commandLine, report.c_str(), expected);
        Check(exitCode == kStartupProbeExit, "start-up with [%s]: exit code %lu, expected %d",
              startupCase.commandLine, exitCode, kStartupProbeExit);
    }
}

struct ShowCase {
    const char* how;
    int showCommand;  // in STARTUPINFO
    bool iconic;
    bool zoomed;
};

const ShowCase kShowCases[] = {
    {"no show command", probe::kNoShowCommand, false, false},
    {"start /min", SW_SHOWMINNOACTIVE, true, false},
    {"start /max", SW_SHOWMAXIMIZED, false, true},
};

// Wyreno.exe opens its window as the show command in its STARTUPINFO asks,
// and normally without one; a window opened minimised shows the curve once
// it is restored.
void CheckShowCommands()
{
    for (const ShowCase& show : kShowCases) {
        probe::Program program;
        if (!probe::StartWatched(ProgramPath(), program, show.showCommand) ||
            !probe::WaitForShownWindow(program)) {
            probe::Finish(program);
            continue;
        }
        HWND window = program.window;
        const bool iconic = IsIconic(window) != 0;
        const bool zoomed = IsZoomed(window) != 0;
        Check(iconic == show.iconic && zoomed == show.zoomed,
              "%s: the window opened %s, expected %s", show.how,
              iconic ? "minimised" : (zoomed ? "maximised" : "normally"),
              show.iconic ? "minimised" : (show.zoomed ? "maximised" : "normally"));
        if (iconic) {
            ShowWindow(window, SW_RESTORE);
            Check(WaitForIconic(window, false), "%s: the window is still minimised", show.how);
        }
        if (probe::WaitForPaintedWindow(program)) {
            probe::CheckTitle(window, "11 / 7   50%", show.how);
            probe::CheckPicture(window, model::Initial(), show.how);
        }
        EndWithEscape(program);
    }
}

void StartGroup()
{
    CheckStartup();
    CheckShowCommands();
}

struct Group {
    const char* name;
    void (*run)();
};

const Group kGroups[] = {
    {"window", WindowGroup},
    {"keys", KeysGroup},
    {"ends", EndsGroup},
    {"abuse", AbuseGroup},
    {"start", StartGroup},
};

}  // namespace

int main(int argc, char** argv)
{
    for (const Group& group : kGroups) {
        bool selected = argc < 2;
        for (int i = 1; i < argc; ++i) {
            selected = selected || std::strcmp(argv[i], group.name) == 0;
        }
        if (!selected) {
            continue;
        }
        const int failuresBefore = probe::FailureCount();
        const int checksBefore = probe::CheckCount();
        group.run();
        std::printf("%s: %d checks, %d failed\n", group.name, probe::CheckCount() - checksBefore,
                    probe::FailureCount() - failuresBefore);
        std::fflush(stdout);
    }
    if (probe::CheckCount() == 0) {
        std::printf("no checks ran; groups: window keys ends abuse start\n");
        return 1;
    }
    return probe::FailureCount() == 0 ? 0 : 1;
}
