// End-to-end tests of the native program on a private X server: what a user
// sees (window place and size, title, every pixel of the client area) after
// start-up, keys, resizing, exposure and closing, compared with what the curve
// engine computes for the same settings and client size.
// Google Test before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "curve/settings.h"
#include "model.h"
#include "program.h"

namespace {

using curve::CurveSettings;
using x11test::ExpectedTitle;
using x11test::ExpectShows;
using x11test::ExpectShowsAfter;
using x11test::kInitialTitle;
using x11test::kWindowLeft;
using x11test::kWindowTop;
using x11test::Process;
using x11test::Running;
using x11test::ServerOptions;
using x11test::ShowsCurve;
using x11test::ShowsTitle;

// ---- Start-up ---------------------------------------------------------------

// The bits of a 1-bit pixmap of the icon's size, row by row; empty when it is
// not one.
std::vector<bool> BitmapBits(Display* display, Pixmap pixmap)
{
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth) == 0 ||
        depth != 1 || width != model::kIconSide || height != model::kIconSide) {
        return {};
    }
    XImage* image = XGetImage(display, pixmap, 0, 0, width, height, 1, XYPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<bool> bits;
    for (int row = 0; row < model::kIconSide; ++row) {
        for (int column = 0; column < model::kIconSide; ++column) {
            bits.push_back(XGetPixel(image, column, row) != 0);
        }
    }
    XDestroyImage(image);
    return bits;
}

struct StartCase {
    const char* label;
    ServerOptions server;
    int workTop;     // where the window goes: (80, 0) of the work area
    int clientSide;  // work-area height - caption - frame, as on the platform
};

ServerOptions PublishedWorkArea(int width, int height, std::vector<long> areas, long desktop,
                                ServerOptions::Check check)
{
    ServerOptions options;
    options.width = width;
    options.height = height;
    options.workArea = std::move(areas);
    options.currentDesktop = desktop;
    options.managerCheck = check;
    return options;
}

TEST(StartUp, PlacesTheWindowAndDrawsTheCurve)
{
    using Check = ServerOptions::Check;
    const StartCase cases[] = {
        {"screen without a window manager", PublishedWorkArea(640, 480, {}, -1, Check::kNone), 0,
         480 - model::kClassicCaption - 2 * model::kClassicBorder},
        {"work area of a window manager",
         PublishedWorkArea(800, 600, {0, 0, 800, 500}, -1, Check::kLive), 0,
         500 - model::kClassicCaption - 2 * model::kClassicBorder},
        {"work area of the current desktop",
         PublishedWorkArea(1024, 768, {0, 0, 1024, 768, 0, 30, 1024, 700}, 1, Check::kLive), 30,
         700 - model::kClassicCaption - 2 * model::kClassicBorder},
        // A manager that has exited left its work area behind: stale, ignored.
        {"work area left by a window manager that has gone",
         PublishedWorkArea(1024, 768, {0, 30, 1024, 700}, -1, Check::kStale), 0,
         768 - model::kClassicCaption - 2 * model::kClassicBorder},
        {"work area without any window manager",
         PublishedWorkArea(1024, 768, {0, 30, 1024, 700}, -1, Check::kNone), 0,
         768 - model::kClassicCaption - 2 * model::kClassicBorder},
    };
    for (const StartCase& start : cases) {
        SCOPED_TRACE(start.label);
        Running run(start.server);
        const CurveSettings settings = model::Initial();
        EXPECT_TRUE(ShowsTitle(run, kInitialTitle));
        const x11test::Geometry geometry = x11test::GeometryOf(run.display(), run.window);
        EXPECT_EQ(geometry.x, kWindowLeft);
        EXPECT_EQ(geometry.y, start.workTop + kWindowTop);
        EXPECT_EQ(geometry.width, start.clientSide);
        EXPECT_EQ(geometry.height, start.clientSide);
        EXPECT_TRUE(ShowsCurve(run, settings));
    }
}

TEST(StartUp, DescribesTheWindowToWindowManagers)
{
    Running run;
    Display* display = run.display();
    // Once the first paint has set the title, every property set before it is there.
    ASSERT_TRUE(ShowsTitle(run, kInitialTitle));

    XClassHint hint = {};
    ASSERT_NE(XGetClassHint(display, run.window, &hint), 0);
    EXPECT_STREQ(hint.res_class, "WyrenoWndCls");
    // The resource name is the program's file name: "wyreno" for the plain build.
    const std::string path = x11test::ProgramPath();
    EXPECT_STREQ(hint.res_name, path.substr(path.rfind('/') + 1).c_str());
    XFree(hint.res_name);
    XFree(hint.res_class);

    const std::vector<long> protocols = x11test::ReadLongs(display, run.window, "WM_PROTOCOLS");
    const long deleteWindow = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), deleteWindow), protocols.end());

    EXPECT_EQ(x11test::ReadLongs(display, run.window, "_NET_WM_PID"),
              std::vector<long>{run.program.pid()});

    XSizeHints size = {};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(display, run.window, &size, &supplied), 0);
    // Chosen by the program, not the user: a window manager may move the
    // window clear of its panels.
    EXPECT_EQ(size.flags & (USPosition | PPosition | USSize | PSize), PPosition | PSize);
    EXPECT_EQ(size.x, kWindowLeft);
    EXPECT_EQ(size.y, kWindowTop);

    // The icon: 32 x 32 ARGB, transparent where the picture has no colour.
    const std::vector<std::uint32_t> picture = model::IconPixels();
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(model::kIconSide * model::kIconSide));
    const std::vector<long> icon = x11test::ReadLongs(display, run.window, "_NET_WM_ICON");
    ASSERT_EQ(icon.size(), 2U + picture.size());
    EXPECT_EQ(icon[0], model::kIconSide);
    EXPECT_EQ(icon[1], model::kIconSide);
    int wrong = 0;
    for (std::size_t at = 0; at < picture.size(); ++at) {
        const auto actual = static_cast<unsigned long>(icon[2 + at]) & 0xFFFFFFFFUL;
        wrong += actual != picture[at] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << "icon pixels that differ from the program's picture";

    // For managers that read only WM_HINTS, a bitmap as the ICCCM has it:
    // the outlines and wedges set, the petals clear; and its mask.
    XWMHints* hints = XGetWMHints(display, run.window);
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->flags & (IconPixmapHint | IconMaskHint), IconPixmapHint | IconMaskHint);
    const std::vector<bool> bitmap = BitmapBits(display, hints->icon_pixmap);
    const std::vector<bool> mask = BitmapBits(display, hints->icon_mask);
    XFree(hints);
    ASSERT_EQ(bitmap.size(), picture.size());
    ASSERT_EQ(mask.size(), bitmap.size());
    int wrongBits = 0;
    for (std::size_t at = 0; at < picture.size(); ++at) {
        const bool opaque = picture[at] != 0;
        wrongBits += mask[at] != opaque ? 1 : 0;
        wrongBits += bitmap[at] != (opaque && picture[at] != model::kIconPetal) ? 1 : 0;
    }
    EXPECT_EQ(wrongBits, 0) << "bits of the icon's bitmap or mask that differ from the picture";
}

// ---- Keys -------------------------------------------------------------------

constexpr unsigned kNumLock = 1U << 16;  // stands for the server's Num Lock modifier
constexpr int kNoDigit = -1;

struct KeyStep {
    const char* label;
    KeySym key;
    unsigned modifiers;
    model::Command command;  // Nothing: the key changes no setting
    int digit;            // a colour the key selects, or kNoDigit
};

void Apply(const KeyStep& step, CurveSettings& settings)
{
    model::Apply(settings, step.command);
    if (step.digit != kNoDigit) {
        model::Apply(settings, model::Command::Colour, step.digit);
    }
}

unsigned ModifierState(const Running& run, unsigned modifiers)
{
    if ((modifiers & kNumLock) == 0) {
        return modifiers;
    }
    return (modifiers & ~kNumLock) | x11test::NumLockMask(run.display());
}

// Presses the keys one at a time and checks title and picture after each;
// beforeProgram, when given, changes the server's keyboard first.
void CheckKeySteps(const std::vector<KeyStep>& steps,
                   const Running::Preparation& beforeProgram = {})
{
    Running run({}, x11test::Manager::kNone, beforeProgram);
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);
    x11test::PaintWatch paints(run);
    for (const KeyStep& step : steps) {
        SCOPED_TRACE(step.label);
        paints.Restart();
        x11test::SendKey(run.display(), run.window, step.key, ModifierState(run, step.modifiers));
        Apply(step, expected);
        ExpectShowsAfter(run, expected, paints);
        if (testing::Test::HasFailure()) {
            return;  // later steps would only repeat the difference
        }
        // The same title as a user's tool reads it.
        EXPECT_EQ(x11test::TitleFromXprop(run),
                  x11test::ReadProperty(run.display(), run.window, "_NET_WM_NAME"));
    }
}

TEST(Keys, StepTheSettingsAsTheEngineDoes)
{
    CheckKeySteps({
        // The bound keys, each pair an arrow or paging key and a letter.
        {"Right", XK_Right, 0, model::Command::RingUp, kNoDigit},
        {"S", XK_s, 0, model::Command::RingUp, kNoDigit},
        {"Left", XK_Left, 0, model::Command::RingDown, kNoDigit},
        {"X", XK_x, 0, model::Command::RingDown, kNoDigit},
        {"Up", XK_Up, 0, model::Command::WheelUp, kNoDigit},
        {"D", XK_d, 0, model::Command::WheelUp, kNoDigit},
        {"Down", XK_Down, 0, model::Command::WheelDown, kNoDigit},
        {"C", XK_c, 0, model::Command::WheelDown, kNoDigit},
        {"Home", XK_Home, 0, model::Command::PenUpCoarse, kNoDigit},
        {"F", XK_f, 0, model::Command::PenUpCoarse, kNoDigit},
        {"End", XK_End, 0, model::Command::PenDownCoarse, kNoDigit},
        {"V", XK_v, 0, model::Command::PenDownCoarse, kNoDigit},
        {"Page Up", XK_Prior, 0, model::Command::PenUpFine, kNoDigit},
        {"G", XK_g, 0, model::Command::PenUpFine, kNoDigit},
        {"Page Down", XK_Next, 0, model::Command::PenDownFine, kNoDigit},
        {"B", XK_b, 0, model::Command::PenDownFine, kNoDigit},
        // Letters are the same key with Shift, Caps Lock or Control.
        {"Shift+S", XK_s, ShiftMask, model::Command::RingUp, kNoDigit},
        {"Caps Lock X", XK_x, LockMask, model::Command::RingDown, kNoDigit},
        {"Shift+Caps Lock D", XK_d, ShiftMask | LockMask, model::Command::WheelUp, kNoDigit},
        {"Control+F", XK_f, ControlMask, model::Command::PenUpCoarse, kNoDigit},
        // The keypad without Num Lock is arrows and paging keys.
        {"keypad Right", XK_KP_Right, 0, model::Command::RingUp, kNoDigit},
        {"keypad Left", XK_KP_Left, 0, model::Command::RingDown, kNoDigit},
        {"keypad Up", XK_KP_Up, 0, model::Command::WheelUp, kNoDigit},
        {"keypad Down", XK_KP_Down, 0, model::Command::WheelDown, kNoDigit},
        {"keypad Home", XK_KP_Home, 0, model::Command::PenUpCoarse, kNoDigit},
        {"keypad End", XK_KP_End, 0, model::Command::PenDownCoarse, kNoDigit},
        {"keypad Page Up", XK_KP_Prior, 0, model::Command::PenUpFine, kNoDigit},
        {"keypad Page Down", XK_KP_Next, 0, model::Command::PenDownFine, kNoDigit},
        // Keys without a command change nothing; the next bound key shows it.
        {"A", XK_a, 0, model::Command::Nothing, kNoDigit},
        {"Q", XK_q, 0, model::Command::Nothing, kNoDigit},
        {"F1", XK_F1, 0, model::Command::Nothing, kNoDigit},
        {"Tab", XK_Tab, 0, model::Command::Nothing, kNoDigit},
        {"Space", XK_space, 0, model::Command::Nothing, kNoDigit},
        {"Return", XK_Return, 0, model::Command::Nothing, kNoDigit},
        {"keypad 6 with Num Lock", XK_KP_6, kNumLock, model::Command::Nothing, kNoDigit},
        {"keypad +", XK_KP_Add, 0, model::Command::Nothing, kNoDigit},
        {"Alt+S, a system key", XK_s, Mod1Mask, model::Command::Nothing, kNoDigit},
        {"S after them", XK_s, 0, model::Command::RingUp, kNoDigit},
    });
}

// Gives a key code that has no symbols the symbols {ampersand, 1}, as the
// French layout's key of 1 has, but away from the main row's places, so that
// only its symbols tell its digit. No key of the server's own layout has an
// unshifted ampersand, so the ampersand finds this key.
void AddShiftedDigitKey(Display* display)
{
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perCode = 0;
    KeySym* symbols = XGetKeyboardMapping(display, static_cast<KeyCode>(first),
                                          last - first + 1, &perCode);
    ASSERT_NE(symbols, nullptr);
    int spare = 0;
    for (int code = last; code >= first && spare == 0; --code) {
        const KeySym* own = symbols + static_cast<std::ptrdiff_t>(code - first) * perCode;
        if (std::all_of(own, own + perCode, [](KeySym symbol) { return symbol == NoSymbol; })) {
            spare = code;
        }
    }
    XFree(symbols);
    ASSERT_NE(spare, 0) << "no key code without symbols";
    KeySym shiftedDigit[] = {XK_ampersand, XK_1};
    XChangeKeyboardMapping(display, spare, 2, shiftedDigit, 1);
    // This connection's own copy of the mapping, for the ampersand's key code.
    XMappingEvent changed = {};
    changed.type = MappingNotify;
    changed.display = display;
    changed.request = MappingKeyboard;
    changed.first_keycode = spare;
    changed.count = 1;
    XRefreshKeyboardMapping(&changed);
}

TEST(Keys, MainRowDigitsChooseTheColour)
{
    CheckKeySteps(
        {
            {"1", XK_1, 0, model::Command::Nothing, 1},
            {"Shift+2", XK_2, ShiftMask, model::Command::Nothing, 2},
            // Keypad digits are keys of their own and select nothing.
            {"keypad 3 with Num Lock", XK_KP_3, kNumLock, model::Command::Nothing, kNoDigit},
            {"S repaints in the same colour", XK_s, 0, model::Command::RingUp, kNoDigit},
            {"0", XK_0, 0, model::Command::Nothing, 0},
            {"9 with Caps Lock", XK_9, LockMask, model::Command::Nothing, 9},
            // Unshifted it is the ampersand; its digit is still 1.
            {"& with 1 shifted, off the main row", XK_ampersand, 0, model::Command::Nothing, 1},
        },
        AddShiftedDigitKey);
}

TEST(Keys, AFloodIsHandledKeyByKey)
{
    struct Burst {
        KeySym key;
        model::Command command;
        int count;
        bool held;  // auto-repeat: presses without releases in between
    };
    const Burst bursts[] = {
        {XK_Right, model::Command::RingUp, 45, false},  // past the largest ring
        {XK_Left, model::Command::RingDown, 3, false},
        {XK_Up, model::Command::WheelUp, 9, false},
        {XK_Home, model::Command::PenUpCoarse, 7, false},  // past the largest pen
        {XK_Next, model::Command::PenDownFine, 15, false},
        {XK_c, model::Command::WheelDown, 4, true},
        {XK_v, model::Command::PenDownCoarse, 12, true},  // down to the smallest coarse pen
        {XK_g, model::Command::PenUpFine, 2, false},
    };
    Running run;
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);
    for (const Burst& burst : bursts) {
        for (int i = 0; i < burst.count; ++i) {
            x11test::SendKey(run.display(), run.window, burst.key, 0, !burst.held);
            model::Apply(expected, burst.command);
        }
        if (burst.held) {
            x11test::SendKey(run.display(), run.window, burst.key, 0, true);
            model::Apply(expected, burst.command);
        }
    }
    ExpectShows(run, expected);
}

// Real key events from the server's keyboard (XTEST through xdotool), with the
// server's own modifier state and key releases.
TEST(Keys, ArriveFromTheKeyboard)
{
    Running run;
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);
    XSetInputFocus(run.display(), run.window, RevertToPointerRoot, CurrentTime);
    XSync(run.display(), False);

    Process typing({"xdotool", "key", "--delay", "1", "Right", "d", "KP_Right", "shift+f", "3"},
                   run.server.name());
    ASSERT_EQ(typing.WaitForExit(), 0) << "xdotool failed";
    model::Apply(expected, model::Command::RingUp);
    model::Apply(expected, model::Command::WheelUp);
    model::Apply(expected, model::Command::RingUp);
    model::Apply(expected, model::Command::PenUpCoarse);
    model::Apply(expected, model::Command::Colour, 3);
    ExpectShows(run, expected);
}

// Key codes from the server's keyboard on other layouts, as setxkbmap sets
// them: letters by their place where the layout has no Latin ones, the main
// row's digits on every layout.
TEST(Keys, ActOnOtherLayouts)
{
    struct Press {
        const char* layout;
        const char* variant;
        KeyCode code;  // the Linux input code plus 8
        model::Command command;
        int digit;
    };
    constexpr KeyCode kCodeOf2 = 3 + 8;
    constexpr KeyCode kCodeOf4 = 5 + 8;
    constexpr KeyCode kCodeOfS = 31 + 8;
    constexpr KeyCode kCodeOfSemicolon = 39 + 8;
    constexpr KeyCode kCodeOfC = 46 + 8;
    const Press presses[] = {
        {"ru", "", kCodeOfS, model::Command::RingUp, kNoDigit},
        {"gr", "", kCodeOfC, model::Command::WheelDown, kNoDigit},
        {"lt", "", kCodeOf4, model::Command::Nothing, 4},
        {"fr", "", kCodeOf2, model::Command::Nothing, 2},
        {"us", "dvorak", kCodeOfSemicolon, model::Command::RingUp, kNoDigit},  // Dvorak's S
    };
    Running run;
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);
    XSetInputFocus(run.display(), run.window, RevertToPointerRoot, CurrentTime);
    XSync(run.display(), False);
    x11test::PaintWatch paints(run);
    for (const Press& press : presses) {
        SCOPED_TRACE(std::string(press.layout) + " " + press.variant + ", key code " +
                     std::to_string(press.code));
        Process layout({"setxkbmap", press.layout, "-variant", press.variant},
                       run.server.name());
        ASSERT_EQ(layout.WaitForExit(), 0) << "setxkbmap failed";
        paints.Restart();
        XTestFakeKeyEvent(run.display(), press.code, True, CurrentTime);
        XTestFakeKeyEvent(run.display(), press.code, False, CurrentTime);
        XSync(run.display(), False);
        Apply(KeyStep{press.layout, NoSymbol, 0, press.command, press.digit}, expected);
        ExpectShowsAfter(run, expected, paints);
    }
}

// ---- Resizing and exposure --------------------------------------------------

TEST(Resize, RedrawsForEachClientSize)
{
    struct Size {
        int width;
        int height;
    };
    // Ring 14 with wheel 7 traces with the effective wheel 5, and the title
    // shows the stored 7 when the client is too small to draw in.
    const Size sizes[] = {{300, 200}, {19, 300}, {20, 20}, {500, 19}, {401, 433}};
    Running run;
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);
    for (int i = 0; i < 3; ++i) {
        x11test::SendKey(run.display(), run.window, XK_Right, 0);
        model::Apply(expected, model::Command::RingUp);
    }
    ExpectShows(run, expected);

    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        XResizeWindow(run.display(), run.window, static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height));
        XFlush(run.display());
        EXPECT_TRUE(ShowsTitle(run, ExpectedTitle(expected, size.width, size.height)));
        EXPECT_TRUE(ShowsCurve(run, expected));
    }
}

TEST(Exposure, RepaintsTheUncoveredArea)
{
    Running run;
    const CurveSettings expected = model::Initial();
    ExpectShows(run, expected);

    // A white window over the middle of the client area, as a menu or another
    // program's window would lie there, then taken away again.
    Display* display = run.display();
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(
        display, DefaultRootWindow(display), kWindowLeft + 100, kWindowTop + 120, 200, 150, 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
        &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    XSync(display, False);

    EXPECT_TRUE(ShowsCurve(run, expected));
}

// ---- Ending -----------------------------------------------------------------

TEST(Exit, EndsWithCodeZero)
{
    enum class Ending { EscapeSent, EscapeTyped, AltF4Typed, WindowManagerClose };
    const struct {
        const char* label;
        Ending ending;
    } cases[] = {
        {"Escape sent to the window", Ending::EscapeSent},
        {"Escape typed on the keyboard", Ending::EscapeTyped},
        // No window manager here: the program's default procedure closes.
        {"Alt+F4 typed on the keyboard", Ending::AltF4Typed},
        {"the window manager's close", Ending::WindowManagerClose},
    };
    for (const auto& exit : cases) {
        SCOPED_TRACE(exit.label);
        Running run;
        ExpectShows(run, model::Initial());
        switch (exit.ending) {
        case Ending::EscapeSent:
            x11test::SendKey(run.display(), run.window, XK_Escape, 0);
            break;
        case Ending::EscapeTyped:
        case Ending::AltF4Typed: {
            XSetInputFocus(run.display(), run.window, RevertToPointerRoot, CurrentTime);
            XSync(run.display(), False);
            const char* keys = exit.ending == Ending::EscapeTyped ? "Escape" : "alt+F4";
            Process typing({"xdotool", "key", keys}, run.server.name());
            EXPECT_EQ(typing.WaitForExit(), 0) << "xdotool failed";
            break;
        }
        case Ending::WindowManagerClose:
            x11test::SendDeleteWindow(run.display(), run.window);
            break;
        }
        EXPECT_EQ(run.program.WaitForExit(), 0);
    }
}

TEST(Exit, WithoutADisplayFailsWithAMessage)
{
    Process program({x11test::ProgramPath()}, "", true, x11test::SanitizerEnvironment());
    EXPECT_GT(program.WaitForExit(), 0);
    const std::string errors = program.errorOutput();
    EXPECT_NE(errors.find("display"), std::string::npos);
    EXPECT_TRUE(x11test::HasNoSanitizerReport(errors));
}

}  // namespace
