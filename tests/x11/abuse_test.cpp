// The native program held under abuse on X: a flood of random keys, a storm
// of resizes down to 1 x 1, every key code the server has, and unmapping and
// mapping again. Afterwards the window must show exactly what the engine
// computes, the program must still answer keys, and it must end cleanly
// (which, for the sanitized build, means without a sanitizer report).
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstddef>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "curve/settings.h"
#include "model.h"
#include "program.h"

namespace {

using curve::CurveSettings;
using x11test::ExpectShows;
using x11test::Running;
using x11test::ServerOptions;

// What a key does to the settings, by the tests' model of the program.
struct Action {
    model::Command command;
    int digit;
};

// Whether the key changes the settings (Escape ends the program instead).
bool Acts(const Action& action)
{
    return action.command != model::Command::Nothing && action.command != model::Command::Quit;
}

void Apply(const Action& action, CurveSettings& settings)
{
    model::Apply(settings, action.command, action.digit);
}

struct SymbolKey {
    KeySym symbol;
    unsigned virtualKey;
};

// The virtual-key code a key with this symbol (without modifiers) reports:
// letters and main-row digits as their upper-case character, the keypad
// without Num Lock as the arrows and paging keys. Other symbols report keys
// that the program leaves alone.
constexpr SymbolKey kSymbolKeys[] = {
    {XK_Right, model::kKeyRight},     {XK_KP_Right, model::kKeyRight},
    {XK_Left, model::kKeyLeft},       {XK_KP_Left, model::kKeyLeft},
    {XK_Up, model::kKeyUp},           {XK_KP_Up, model::kKeyUp},
    {XK_Down, model::kKeyDown},       {XK_KP_Down, model::kKeyDown},
    {XK_Home, model::kKeyHome},       {XK_KP_Home, model::kKeyHome},
    {XK_End, model::kKeyEnd},         {XK_KP_End, model::kKeyEnd},
    {XK_Prior, model::kKeyPageUp},    {XK_KP_Prior, model::kKeyPageUp},
    {XK_Next, model::kKeyPageDown},   {XK_KP_Next, model::kKeyPageDown},
};

// What a key with this symbol (without modifiers) does.
Action ActionOf(KeySym plain)
{
    unsigned virtualKey = 0;
    if ((plain >= XK_0 && plain <= XK_9) || (plain >= XK_A && plain <= XK_Z)) {
        virtualKey = static_cast<unsigned>(plain);
    } else if (plain >= XK_a && plain <= XK_z) {
        virtualKey = static_cast<unsigned>(plain - XK_a + 'A');
    }
    for (const SymbolKey& key : kSymbolKeys) {
        if (key.symbol == plain) {
            virtualKey = key.virtualKey;
        }
    }
    Action action{model::Command::Nothing, 0};
    action.command = model::CommandOf(virtualKey, &action.digit);
    return action;
}

// How many symbols a key may give without modifiers that change the settings.
std::size_t ActingSymbols()
{
    std::set<KeySym> symbols;
    for (const SymbolKey& key : kSymbolKeys) {
        symbols.insert(key.symbol);
    }
    for (KeySym symbol = XK_0; symbol <= XK_9; ++symbol) {
        symbols.insert(symbol);
    }
    for (KeySym symbol = XK_a; symbol <= XK_z; ++symbol) {
        symbols.insert(symbol);
    }
    std::size_t acting = 0;
    for (const KeySym symbol : symbols) {
        acting += Acts(ActionOf(symbol)) ? 1 : 0;
    }
    return acting;
}

// Resizes the window to a size it has not had, with another radius, as a
// marker: the program handles the resize after every key sent before it, so
// once the window shows the curve for the new size, all of them have been
// handled. Then the title and the pixels must be the expected ones.
void ExpectShowsAfterResize(const Running& run, const CurveSettings& expected, unsigned width,
                            unsigned height)
{
    XResizeWindow(run.display(), run.window, width, height);
    XSync(run.display(), False);
    ASSERT_TRUE(x11test::ShowsCurve(run, expected));
    EXPECT_TRUE(x11test::ShowsTitle(
        run, x11test::ExpectedTitle(expected, static_cast<int>(width), static_cast<int>(height))));
}

// The program still answers: a wheel step and a fine pen step, each shown.
// The pen step always changes the title.
void ExpectAnswersKeys(const Running& run, CurveSettings& expected)
{
    if (testing::Test::HasFailure()) {
        return;  // the keys would only wait for what is already wrong
    }
    x11test::SendKey(run.display(), run.window, XK_Up, 0);
    model::Apply(expected, model::Command::WheelUp);
    ExpectShows(run, expected);
    if (testing::Test::HasFailure()) {
        return;
    }
    const bool up = expected.penPercent < model::kLargestPen;
    x11test::SendKey(run.display(), run.window, up ? XK_Prior : XK_Next, 0);
    model::Apply(expected, up ? model::Command::PenUpFine : model::Command::PenDownFine);
    ExpectShows(run, expected);
}

// ---- Keys -------------------------------------------------------------------

TEST(Abuse, TenThousandRandomKeysEndWhereTheEngineSays)
{
    Running run;
    Display* display = run.display();
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);

    const unsigned numLock = x11test::NumLockMask(display);
    struct PoolKey {
        KeySym key;
        unsigned state;
        bool acts;  // whether it does what ActionOf says its symbol does
    };
    const PoolKey pool[] = {
        // Bound: arrows, paging keys, letters with and without modifiers, the
        // keypad without Num Lock, main-row digits. As many keys step each
        // setting up as down, so that the settings wander rather than stay at
        // a bound, where a lost or doubled key would not show.
        {XK_Right, 0, true}, {XK_Left, 0, true}, {XK_Up, 0, true}, {XK_Down, 0, true},
        {XK_Home, 0, true}, {XK_End, 0, true}, {XK_Prior, 0, true}, {XK_Next, 0, true},
        {XK_s, 0, true}, {XK_x, ShiftMask, true}, {XK_d, LockMask, true},
        {XK_c, ControlMask, true}, {XK_f, 0, true}, {XK_v, 0, true}, {XK_g, 0, true},
        {XK_b, 0, true}, {XK_KP_Right, 0, true}, {XK_KP_Left, 0, true}, {XK_KP_Up, 0, true},
        {XK_KP_Down, 0, true}, {XK_KP_Home, 0, true}, {XK_KP_End, 0, true},
        {XK_KP_Prior, 0, true}, {XK_KP_Next, 0, true}, {XK_0, 0, true}, {XK_4, ShiftMask, true},
        {XK_7, 0, true},
        // Unbound: other letters and keys, modifiers, the keypad with Num Lock,
        // and Alt combinations, which are system keys.
        {XK_a, 0, false}, {XK_q, 0, false}, {XK_z, 0, false}, {XK_F1, 0, false},
        {XK_F10, 0, false}, {XK_Tab, 0, false}, {XK_space, 0, false}, {XK_Return, 0, false},
        {XK_BackSpace, 0, false}, {XK_Insert, 0, false}, {XK_Delete, 0, false},
        {XK_Shift_L, 0, false}, {XK_Control_L, 0, false}, {XK_Alt_L, 0, false},
        {XK_Caps_Lock, 0, false}, {XK_KP_Add, 0, false}, {XK_KP_6, numLock, false},
        {XK_KP_2, numLock, false}, {XK_s, Mod1Mask, false}, {XK_Right, Mod1Mask, false},
    };
    std::vector<KeyCode> codes;
    for (const PoolKey& key : pool) {
        codes.push_back(XKeysymToKeycode(display, key.key));
        ASSERT_NE(codes.back(), 0) << "no key code for " << XKeysymToString(key.key);
    }

    // Presses only, or presses and releases: held keys repeat as presses alone.
    std::mt19937 random(20261212);
    int acting = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::size_t pick = random() % std::size(pool);
        const PoolKey& key = pool[pick];
        if (key.acts) {
            Apply(ActionOf(key.key), expected);
            ++acting;
        }
        x11test::PostKey(display, run.window, codes[pick], key.state, random() % 2 == 0);
    }
    EXPECT_GT(acting, 0);

    ExpectShowsAfterResize(run, expected, 400, 380);
    ExpectAnswersKeys(run, expected);
}

TEST(Abuse, EveryKeyCodeOnceActsOnlyWhenBound)
{
    Running run;
    Display* display = run.display();
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);

    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    std::set<KeySym> boundReached;
    for (int code = minCode; code <= maxCode; ++code) {
        // The symbol the backend looks up for a key without modifiers.
        const KeySym plain = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
        if (plain == XK_Escape) {
            continue;  // it would end the program
        }
        const Action action = ActionOf(plain);
        Apply(action, expected);
        x11test::PostKey(display, run.window, static_cast<KeyCode>(code), 0, true);
        if (Acts(action)) {
            // Increases and decreases would cancel out in the end, so each
            // bound key's effect is looked at in the title before more keys
            // go. A key that acts when it should not leaves a difference that
            // shows in a later title or at the end.
            boundReached.insert(plain);
            XFlush(display);
            const x11test::Geometry client = x11test::GeometryOf(display, run.window);
            ASSERT_TRUE(x11test::ShowsTitle(
                run, x11test::ExpectedTitle(expected, client.width, client.height)))
                << "after key code " << code << ", " << XKeysymToString(plain);
        }
    }
    // Otherwise the keymap would have left bindings untried.
    EXPECT_EQ(boundReached.size(), ActingSymbols());

    ExpectShowsAfterResize(run, expected, 400, 380);
    ExpectAnswersKeys(run, expected);
}

// ---- Window changes ---------------------------------------------------------

TEST(Abuse, AStormOfResizesEndsInAnExactPaint)
{
    struct Size {
        unsigned width;
        unsigned height;
    };
    // The smallest size X allows, thin strips, and sides below the 20 pixels
    // the curve needs.
    const Size small[] = {{1, 1},  {1, 700},   {700, 1},  {19, 19}, {2, 3},
                          {19, 400}, {400, 19}, {10, 10}, {20, 20}, {1, 2}};
    // The last size: one the curve is drawn in, or one too small for it, where
    // the title shows the stored wheel. Ring 14 (after three keys in the storm)
    // and wheel 7 trace with the effective wheel 5, so the two titles differ.
    const Size lastSizes[] = {{457, 403}, {1, 1}, {19, 700}};

    for (const Size& last : lastSizes) {
        SCOPED_TRACE(testing::Message() << "ending at " << last.width << "x" << last.height);
        Running run(ServerOptions{1280, 1024, {}, -1});
        Display* display = run.display();
        CurveSettings expected = model::Initial();
        ExpectShows(run, expected);

        std::mt19937 random(7);
        for (int i = 0; i < 200; ++i) {
            Size size = small[static_cast<std::size_t>(i / 3) % std::size(small)];
            if (i % 3 != 0) {
                size = Size{1 + static_cast<unsigned>(random() % 1100),
                            1 + static_cast<unsigned>(random() % 1000)};
            }
            XResizeWindow(display, run.window, size.width, size.height);
            if (i % 50 == 25 && i < 150) {  // keys in between are not lost
                x11test::PostKey(display, run.window, XKeysymToKeycode(display, XK_Right), 0,
                                 true);
                model::Apply(expected, model::Command::RingUp);
            }
        }
        XResizeWindow(display, run.window, last.width, last.height);
        XSync(display, False);

        const x11test::Geometry geometry = x11test::GeometryOf(display, run.window);
        EXPECT_EQ(geometry.width, static_cast<int>(last.width));
        EXPECT_EQ(geometry.height, static_cast<int>(last.height));
        ExpectShows(run, expected);
        ExpectAnswersKeys(run, expected);
        if (HasFailure()) {
            return;
        }
    }
}

// Without a window manager, minimising is the window taken off the screen
// (unmapped) and put back (mapped); what happens meanwhile shows afterwards.
TEST(Abuse, UnmappedAndMappedAgainRepaintsExactly)
{
    enum class Meanwhile { Nothing, Key, Resize, QuickCycles };
    const struct {
        const char* label;
        Meanwhile meanwhile;
    } cases[] = {
        {"nothing meanwhile", Meanwhile::Nothing},
        {"a key meanwhile", Meanwhile::Key},
        {"a resize meanwhile", Meanwhile::Resize},
        {"ten quick cycles", Meanwhile::QuickCycles},
    };
    Running run;
    Display* display = run.display();
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);

    for (const auto& minimise : cases) {
        SCOPED_TRACE(minimise.label);
        XUnmapWindow(display, run.window);
        XSync(display, False);
        XWindowAttributes attributes = {};
        XGetWindowAttributes(display, run.window, &attributes);
        EXPECT_EQ(attributes.map_state, IsUnmapped);

        switch (minimise.meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::Key:
            x11test::SendKey(display, run.window, XK_Right, 0);
            model::Apply(expected, model::Command::RingUp);
            break;
        case Meanwhile::Resize:
            XResizeWindow(display, run.window, 500, 420);
            break;
        case Meanwhile::QuickCycles:
            for (int i = 0; i < 10; ++i) {
                XMapWindow(display, run.window);
                XUnmapWindow(display, run.window);
            }
            break;
        }
        XMapWindow(display, run.window);
        XSync(display, False);
        ExpectShows(run, expected);
        if (HasFailure()) {
            return;  // later cases would only wait for what is already wrong
        }
    }
    ExpectAnswersKeys(run, expected);
}

}  // namespace
