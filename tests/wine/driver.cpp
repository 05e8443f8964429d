// End-to-end checks of Wyreno.exe: starts it, drives its window with real
// window messages and checks the title, the window's placement, the pixels
// on the screen and the exit codes.
//   wine_driver.exe [window] [keys] [ends]    (no argument: all groups)
// Prints each failed check; exits with 1 when any failed.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "curve/settings.h"
#include "program_probe.h"

namespace {

using probe::Check;

constexpr int kWindowLeft = 80;
constexpr int kWindowTop = 0;
constexpr curve::Color kInitialColor = 0x00965AF0;
constexpr curve::Color kRed = 0x000000FF;

// Client size for the key checks: big enough for every curve to show its
// shape, small enough to read back quickly.
constexpr int kKeyClientSide = 400;

std::string ProgramPath()
{
    return probe::SiblingPath("Wyreno.exe");
}

curve::CurveSettings Settings(int ring, int wheel, int pen, curve::Color color)
{
    return curve::CurveSettings{ring, wheel, pen, color};
}

// Starts the program and waits for its first paint.
bool StartProgram(probe::Program& program)
{
    return probe::Start(ProgramPath(), nullptr, program) && probe::WaitForPaintedWindow(program);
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
    const char* status;  // a client side under 20 shows the stored wheel
};

void ResizeAndCheck(HWND window, const SizeCase& size, const curve::CurveSettings& settings)
{
    char when[64];
    std::snprintf(when, sizeof when, "client %dx%d", size.width, size.height);
    const SIZE actual = probe::ResizeClient(window, size.width, size.height);
    Check(actual.cx == size.width && actual.cy == size.height, "%s: got client %ldx%ld", when,
          actual.cx, actual.cy);
    probe::CheckTitle(window, size.status, when);
    probe::CheckPicture(window, settings, when);
}

void WindowGroup()
{
    probe::Program program;
    if (!StartProgram(program)) {
        probe::Finish(program);
        return;
    }
    HWND window = program.window;
    probe::CheckTitle(window, "11 / 7   50%", "first paint");
    CheckPlacement(window);
    RECT initialFrame;
    GetWindowRect(window, &initialFrame);
    const curve::CurveSettings initial = Settings(11, 7, 50, kInitialColor);
    probe::CheckPicture(window, initial, "first paint");

    const SizeCase initialSizes[] = {
        {400, 300, "11 / 7   50%"},  // wide: the curve keeps to the left square
        {301, 451, "11 / 7   50%"},  // tall and odd
        {200, 20, "11 / 7   50%"},   // the smallest side that still draws
        {200, 19, "11 / 7   50%"},   // too small: black
    };
    for (const SizeCase& size : initialSizes) {
        ResizeAndCheck(window, size, initial);
    }

    // Ring 10 with stored wheel 8: the curve uses wheel 7, the largest size
    // below 8 without a common factor with 10.
    probe::PressKey(window, VK_UP);
    probe::PressKey(window, VK_LEFT);
    const curve::CurveSettings shared = Settings(10, 8, 50, kInitialColor);
    const SizeCase sharedSizes[] = {
        {360, 240, "10 / 7   50%"},
        {200, 19, "10 / 8   50%"},  // nothing traced: the stored wheel
        {200, 0, "10 / 8   50%"},
        {200, 20, "10 / 7   50%"},
    };
    for (const SizeCase& size : sharedSizes) {
        ResizeAndCheck(window, size, shared);
    }

    SetWindowPos(window, nullptr, 0, 0, initialFrame.right - initialFrame.left,
                 initialFrame.bottom - initialFrame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    probe::Settle(window);
    probe::CheckTitle(window, "10 / 7   50%", "initial size again");
    probe::CheckPicture(window, shared, "initial size again");

    probe::PressKey(window, '4');
    probe::Settle(window);
    probe::CheckTitle(window, "10 / 7   50%", "digit 4");
    probe::CheckPicture(window, Settings(10, 8, 50, kRed), "digit 4: red");

    EndWithEscape(program);
}

// --- keys: the key table, its bounds, unbound keys, colours ------------------

struct KeyRow {
    const char* name;
    WPARAM key;
    int presses;
    int ring;  // stored settings after the presses
    int wheel;
    int pen;
    const char* status;  // the title's status after the presses
};

// From the initial 11 / 7 / 50 %, one row after the other.
const KeyRow kKeyRows[] = {
    // Each binding once.
    {"Right", VK_RIGHT, 1, 12, 7, 50, "12 / 7   50%"},
    {"S", 'S', 1, 13, 7, 50, "13 / 7   50%"},
    {"Left", VK_LEFT, 1, 12, 7, 50, "12 / 7   50%"},
    {"X", 'X', 1, 11, 7, 50, "11 / 7   50%"},
    {"Up", VK_UP, 1, 11, 8, 50, "11 / 8   50%"},
    {"D", 'D', 1, 11, 9, 50, "11 / 9   50%"},
    {"Down", VK_DOWN, 1, 11, 8, 50, "11 / 8   50%"},
    {"C", 'C', 1, 11, 7, 50, "11 / 7   50%"},
    {"Home", VK_HOME, 1, 11, 7, 60, "11 / 7   60%"},
    {"F", 'F', 1, 11, 7, 70, "11 / 7   70%"},
    {"End", VK_END, 1, 11, 7, 60, "11 / 7   60%"},
    {"V", 'V', 1, 11, 7, 50, "11 / 7   50%"},
    {"PageUp", VK_PRIOR, 1, 11, 7, 51, "11 / 7   51%"},
    {"G", 'G', 1, 11, 7, 52, "11 / 7   52%"},
    {"PageDown", VK_NEXT, 1, 11, 7, 51, "11 / 7   51%"},
    {"B", 'B', 1, 11, 7, 50, "11 / 7   50%"},
    // The wheel skips sizes that share a factor with the ring, and stops
    // below the ring; the ring stops above the wheel.
    {"S", 'S', 1, 12, 7, 50, "12 / 7   50%"},
    {"Up past 8, 9, 10", VK_UP, 1, 12, 11, 50, "12 / 11   50%"},
    {"Up at ring - 1", VK_UP, 1, 12, 11, 50, "12 / 11   50%"},
    {"D at ring - 1", 'D', 1, 12, 11, 50, "12 / 11   50%"},
    {"Left at wheel + 1", VK_LEFT, 1, 12, 11, 50, "12 / 11   50%"},
    {"X at wheel + 1", 'X', 1, 12, 11, 50, "12 / 11   50%"},
    {"Down past 10, 9, 8", VK_DOWN, 1, 12, 7, 50, "12 / 7   50%"},
    // A ring change can leave a stored wheel with a common factor: the
    // curve and the title use the next smaller coprime size.
    {"Left", VK_LEFT, 1, 11, 7, 50, "11 / 7   50%"},
    {"Up", VK_UP, 1, 11, 8, 50, "11 / 8   50%"},
    {"Left to ring 10, wheel 8", VK_LEFT, 1, 10, 8, 50, "10 / 7   50%"},
    {"Up from stored 8", VK_UP, 1, 10, 9, 50, "10 / 9   50%"},
    {"Down past 8", VK_DOWN, 1, 10, 7, 50, "10 / 7   50%"},
    {"C down to 1", 'C', 2, 10, 1, 50, "10 / 1   50%"},
    {"Down at 1", VK_DOWN, 1, 10, 1, 50, "10 / 1   50%"},
    {"C at 1", 'C', 1, 10, 1, 50, "10 / 1   50%"},
    {"Up to 9", VK_UP, 3, 10, 9, 50, "10 / 9   50%"},
    {"Right up to 50", VK_RIGHT, 40, 50, 9, 50, "50 / 9   50%"},
    {"Right at 50", VK_RIGHT, 1, 50, 9, 50, "50 / 9   50%"},
    {"S at 50", 'S', 1, 50, 9, 50, "50 / 9   50%"},
    // The pen: coarse steps clamp to 10..100, fine steps to 1..100.
    {"Home up to 100", VK_HOME, 5, 50, 9, 100, "50 / 9   100%"},
    {"Home at 100", VK_HOME, 1, 50, 9, 100, "50 / 9   100%"},
    {"F at 100", 'F', 1, 50, 9, 100, "50 / 9   100%"},
    {"PageUp at 100", VK_PRIOR, 1, 50, 9, 100, "50 / 9   100%"},
    {"G at 100", 'G', 1, 50, 9, 100, "50 / 9   100%"},
    {"B down to 95", 'B', 5, 50, 9, 95, "50 / 9   95%"},
    {"F from 95", 'F', 1, 50, 9, 100, "50 / 9   100%"},
    {"End down to 10", VK_END, 9, 50, 9, 10, "50 / 9   10%"},
    {"End at 10", VK_END, 1, 50, 9, 10, "50 / 9   10%"},
    {"V at 10", 'V', 1, 50, 9, 10, "50 / 9   10%"},
    {"PageDown down to 1", VK_NEXT, 9, 50, 9, 1, "50 / 9   1%"},
    {"PageDown at 1", VK_NEXT, 1, 50, 9, 1, "50 / 9   1%"},
    {"B at 1", 'B', 1, 50, 9, 1, "50 / 9   1%"},
    {"PageUp to 5", VK_PRIOR, 4, 50, 9, 5, "50 / 9   5%"},
    {"End at 5", VK_END, 1, 50, 9, 10, "50 / 9   10%"},
    {"PageDown to 5", VK_NEXT, 5, 50, 9, 5, "50 / 9   5%"},
    {"V at 5", 'V', 1, 50, 9, 10, "50 / 9   10%"},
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
    if (!StartProgram(program)) {
        probe::Finish(program);
        return;
    }
    HWND window = program.window;
    probe::ResizeClient(window, kKeyClientSide, kKeyClientSide);

    curve::Color color = kInitialColor;
    for (const KeyRow& row : kKeyRows) {
        for (int press = 0; press < row.presses; ++press) {
            PressAndCheckPaint(window, row.name, row.key, true);
        }
        const curve::CurveSettings settings = Settings(row.ring, row.wheel, row.pen, color);
        probe::CheckTitle(window, row.status, row.name);
        probe::CheckPicture(window, settings, row.name);
    }

    // The rows end with the ring at 50, where Right changes nothing.
    const KeyRow& last = kKeyRows[sizeof kKeyRows / sizeof kKeyRows[0] - 1];
    CheckKeysWithoutEffect(window, Settings(last.ring, last.wheel, last.pen, color), last.status);

    // Each digit of the main keyboard selects its colour from the palette.
    for (int digit = 0; digit <= 9; ++digit) {
        char name[32];
        std::snprintf(name, sizeof name, "digit %d", digit);
        PressAndCheckPaint(window, name, static_cast<WPARAM>('0' + digit), true);
        color = curve::DigitPalette[digit];
        probe::CheckTitle(window, last.status, name);
        probe::CheckPicture(window, Settings(last.ring, last.wheel, last.pen, color), name);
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
        }
        probe::Finish(program);
    }

    // WinMain itself, in a process that sets up the failure first.
    RunHarness("class-taken", 1);
    RunHarness("window-refused", 2);
    RunHarness("first-paint", 0);
}

struct Group {
    const char* name;
    void (*run)();
};

const Group kGroups[] = {
    {"window", WindowGroup},
    {"keys", KeysGroup},
    {"ends", EndsGroup},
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
        std::printf("no checks ran; groups: window keys ends\n");
        return 1;
    }
    return probe::FailureCount() == 0 ? 0 : 1;
}
