// What the program is expected to do, written for the tests apart from the
// program's own code: which key does what, the title for given settings, and
// the pixels the curve lights for a client size. The unit, X11, Wine and
// browser tests all compare the program with this one model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "curve/settings.h"

namespace model {

using Settings = curve::CurveSettings;  // the plain record, as the program keeps it

// The virtual-key codes of the bound keys that are not a letter or a digit
// (those are their upper-case character).
constexpr unsigned kKeyEscape = 0x1B;
constexpr unsigned kKeyPageUp = 0x21;
constexpr unsigned kKeyPageDown = 0x22;
constexpr unsigned kKeyEnd = 0x23;
constexpr unsigned kKeyHome = 0x24;
constexpr unsigned kKeyLeft = 0x25;
constexpr unsigned kKeyUp = 0x26;
constexpr unsigned kKeyRight = 0x27;
constexpr unsigned kKeyDown = 0x28;

// The frame a window gets where nothing tells the program another: borders
// of 4 pixels and a caption of 19 (SM_CYCAPTION).
constexpr int kClassicBorder = 4;
constexpr int kClassicCaption = 19;

// The bounds the commands keep.
constexpr int kLargestRing = 50;
constexpr int kLargestPen = 100;

// What a key does.
enum class Command {
    Nothing,  // a key without a binding: nothing changes
    RingUp,
    RingDown,
    WheelUp,
    WheelDown,
    PenUpCoarse,
    PenDownCoarse,
    PenUpFine,
    PenDownFine,
    Colour,  // a main-row digit: the colour of that digit
    Quit,
};

struct Binding {
    unsigned virtualKey;
    Command command;
    int digit;  // for Command::Colour
};

// Every key that does something; any other key does nothing.
const std::vector<Binding>& Bindings();
// The command of a virtual-key code (Command::Nothing for an unbound key);
// digit is set for Command::Colour.
Command CommandOf(unsigned virtualKey, int* digit = nullptr);
bool IsBound(unsigned virtualKey);

// The settings at start, and after a command or a key (Quit and unbound
// keys change nothing).
Settings Initial();
void Apply(Settings& settings, Command command, int digit = 0);
void PressKey(Settings& settings, unsigned virtualKey);
// The colour a digit selects, 0x00BBGGRR.
std::uint32_t DigitColour(int digit);
// How settings differ from the expected ones: each of the four that differs
// with both values ("ring 12, expected 11; pen colour 0x000000FF, expected
// 0x00965AF0"). Empty when they agree in all four.
std::string SettingsDifference(const Settings& actual, const Settings& expected);

// The wheel size the curve is drawn with: the largest not above the stored
// one that shares no factor with the ring.
int DrawnWheel(const Settings& settings);
// The whole title for the settings on a client of this size, in
// Windows-1250 bytes ("Wy\xf8" "eno  -   11 / 7   50%").
std::string Title(const Settings& settings, int clientWidth, int clientHeight);
// Its status part, after the program's name ("11 / 7   50%").
std::string StatusText(const Settings& settings, int clientWidth, int clientHeight);
// The same title in UTF-8, as X and the browser show it.
std::string TitleUtf8(const Settings& settings, int clientWidth, int clientHeight);

struct Point {
    int x;
    int y;
};
// The curve's points in the order they are drawn, before clipping to the client.
std::vector<Point> CurvePoints(const Settings& settings, int clientWidth, int clientHeight);
// Which pixels of the client the curve lights: row by row, 1 where it does.
std::vector<std::uint8_t> LitPixels(const Settings& settings, int clientWidth, int clientHeight);

// A picture read back from a screen: the part of a client area that could be
// read, from (left, top), width x height pixels row by row, each 0x00BBGGRR
// as the program's colours. A pixel that is not opaque is given a colour
// with bits above the 24 set, which no pen and no background has.
struct ShownPicture {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colours;
};
// How the shown picture differs from what the client area must show for the
// settings: the curve's pixels in the pen colour, every other pixel black.
// Empty when it shows exactly that; otherwise the count of each kind of wrong
// pixel and the first of each, with where and what it is.
std::string PictureDifference(const Settings& settings, int clientWidth, int clientHeight,
                              const ShownPicture& shown);

// The program's icon as res/wyreno.ico holds it, row by row from the top:
// 0xAARRGGBB, 0 where it is transparent. Empty when the file cannot be read
// as a 32 x 32 icon in 16 colours. Native builds only.
constexpr int kIconSide = 32;
constexpr std::uint32_t kIconPetal = 0xFFFF0000;  // the rosette's red
std::vector<std::uint32_t> IconPixels();

}  // namespace model
