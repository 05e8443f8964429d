// The model's rules, each written once. The curve follows the program's
// arithmetic exactly: double operations, each stored quantity rounded to
// float, coordinates truncated towards zero.
#include "model.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

namespace model {
namespace {


// Coarse pen-down steps stop at this floor, so a pen below it rises: pen 5 becomes max(5 - 10, 10)
// = 10. Fine steps go down to 1.
constexpr int kSmallestCoarsePen = 10;
constexpr int kCoarsePenStep = 10;
// Half the smaller client side must reach this, so a 19 x 500 client has radius 9 and no points,
// while 20 x 21 has radius 10 and is drawn.
constexpr int kSmallestDrawnRadius = 10;
constexpr double kPi = 3.141592653589793;
// The angle falls by this much a point, from 2π times the wheel down to the last value still above
// zero. Each step is rounded to float.
constexpr float kAngleStep = 0.003F;

// Indexed by the digit of keys '0' to '9', in the same 0x00RRGGBB form as the initial pen colour.
constexpr std::uint32_t kDigitColours[10] = {
    0x00999999, 0x00EE0000, 0x0000EE00, 0x00DDDD00, 0x000000FF,
    0x00EE00EE, 0x0000EEEE, 0x00BBBBBB, 0x00CC33AA, 0x00BB55FF,
};

// Each command gets a navigation key and a letter. The digit keys are appended after them.
// CommandOf takes the first binding whose key matches.
std::vector<Binding> MakeBindings()
{
    std::vector<Binding> bindings = {
        {kKeyRight, Command::RingUp, 0},       {'S', Command::RingUp, 0},
        {kKeyLeft, Command::RingDown, 0},      {'X', Command::RingDown, 0},
        {kKeyUp, Command::WheelUp, 0},         {'D', Command::WheelUp, 0},
        {kKeyDown, Command::WheelDown, 0},     {'C', Command::WheelDown, 0},
        {kKeyHome, Command::PenUpCoarse, 0},   {'F', Command::PenUpCoarse, 0},
        {kKeyEnd, Command::PenDownCoarse, 0},  {'V', Command::PenDownCoarse, 0},
        {kKeyPageUp, Command::PenUpFine, 0},   {'G', Command::PenUpFine, 0},
        {kKeyPageDown, Command::PenDownFine, 0}, {'B', Command::PenDownFine, 0},
        {kKeyEscape, Command::Quit, 0},
    };
    // The digit keys use the character codes '0' to '9' as their virtual keys and carry the digit
    // for Command::Colour.
    for (int digit = 0; digit <= 9; ++digit) {
        bindings.push_back({static_cast<unsigned>('0' + digit), Command::Colour, digit});
    }
    return bindings;
}

// Euclid's algorithm: true when the greatest common divisor is 1. For (6, 9) the pairs run (9, 6),
// (6, 3), (3, 0), so a is 3 and the result is false. For (1, n) it is always true.
bool Coprime(int a, int b)
{
    while (b != 0) {
        const int rest = a % b;
        a = b;
        b = rest;
    }
    return a == 1;
}

// Rounds to float through memory, also where x87 registers would keep more.
float Stored(double value)
{
    // The volatile store drops any extra precision an x87 register holds. Without it the model
    // could keep bits the program loses and trace different pixels.
    volatile float stored = static_cast<float>(value);
    return stored;
}

#if defined(__MINGW32__) && defined(__i386__)
// The Windows program calls msvcrt.dll's sine and cosine; so does the model there.
extern "C" double (*_imp__sin)(double);
extern "C" double (*_imp__cos)(double);
// These call through the DLL's import pointers rather than through std::sin and std::cos.
double Sin(double value) { return _imp__sin(value); }
double Cos(double value) { return _imp__cos(value); }
#else
double Sin(double value) { return std::sin(value); }
double Cos(double value) { return std::cos(value); }
#endif

}  // namespace

const std::vector<Binding>& Bindings()
{
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid.
    static const std::vector<Binding> bindings = MakeBindings();
    return bindings;
}

// A linear scan: an unbound key gives Command::Nothing and leaves *digit as it was. The digit is
// written only on a match and only when the pointer is non-null.
Command CommandOf(unsigned virtualKey, int* digit)
{
    for (const Binding& binding : Bindings()) {
        if (binding.virtualKey == virtualKey) {
            if (digit != nullptr) {
                *digit = binding.digit;
            }
            return binding.command;
        }
    }
    return Command::Nothing;
}

bool IsBound(unsigned virtualKey)
{
    return CommandOf(virtualKey) != Command::Nothing;
}

Settings Initial()
{
    // Ring 11, wheel 7, pen 50%. Since 7 and 11 are coprime, the drawn wheel is the stored one.
    return Settings{11, 7, 50, 0x00965AF0};
}

std::uint32_t DigitColour(int digit)
{
    return kDigitColours[digit];
}

// Changes one setting. Wheel steps keep 1 <= wheel < ring and skip wheels sharing a factor with
// the ring.
void Apply(Settings& s, Command command, int digit)
{
    switch (command) {
    case Command::RingUp:
        // The wheel is left alone, so after RingUp it may share a factor with the new ring.
        // DrawnWheel copes with that at trace time.
        s.ringSize = s.ringSize < kLargestRing ? s.ringSize + 1 : s.ringSize;
        break;
    case Command::RingDown:
        // The ring stays larger than the stored wheel.
        if (s.ringSize - 1 > s.wheelSize) {
            --s.ringSize;
        }
        break;
    case Command::WheelUp:
        // Steps up until the wheel is coprime with the ring. Ring 12, wheel 7 tries 8, 9 and 10
        // and stops at 11. The wheel can never pass ring - 1, which is always coprime with the
        // ring.
        while (s.wheelSize < s.ringSize - 1) {
            if (Coprime(++s.wheelSize, s.ringSize)) {
                break;
            }
        }
        break;
    case Command::WheelDown:
        // Steps down to the next coprime wheel. Ring 12, wheel 5 passes 4, 3 and 2 and stops at 1,
        // which is coprime with every ring.
        while (s.wheelSize > 1) {
            if (Coprime(--s.wheelSize, s.ringSize)) {
                break;
            }
        }
        break;
    case Command::PenUpCoarse:
        s.penPercent = std::min(s.penPercent + kCoarsePenStep, kLargestPen);
        break;
    case Command::PenDownCoarse:
        // The floor is 10, not 1, so this step can also raise a small pen.
        s.penPercent = std::max(s.penPercent - kCoarsePenStep, kSmallestCoarsePen);
        break;
    case Command::PenUpFine:
        s.penPercent = std::min(s.penPercent + 1, kLargestPen);
        break;
    case Command::PenDownFine:
        s.penPercent = std::max(s.penPercent - 1, 1);
        break;
    case Command::Colour:
        s.penColor = DigitColour(digit);
        break;
    // These leave the settings as they are.
    case Command::Nothing:
    case Command::Quit:
        break;
    }
}

void PressKey(Settings& settings, unsigned virtualKey)
{
    // Starts at 0 because CommandOf leaves the digit untouched for keys that have no binding.
    int digit = 0;
    const Command command = CommandOf(virtualKey, &digit);
    Apply(settings, command, digit);
}

// The stored wheel may share a factor with the ring after RingUp, so the largest coprime wheel not
// above it is drawn. Ring 12, wheel 9 tries 9 and 8 and draws 7.
int DrawnWheel(const Settings& settings)
{
    int wheel = settings.wheelSize;
    while (wheel > 1 && !Coprime(wheel, settings.ringSize)) {
        --wheel;
    }
    return wheel;
}

std::vector<Point> CurvePoints(const Settings& settings, int clientWidth, int clientHeight)
{
    std::vector<Point> points;
    // The curve is centred at (radius, radius), so on a wide client it sits against the left edge.
    const int radius = std::min(clientWidth, clientHeight) / 2;
    if (radius < kSmallestDrawnRadius) {
        return points;
    }
    const int wheel = DrawnWheel(settings);
    const double ratio = static_cast<double>(settings.ringSize) / wheel;
    const float storedRatio = Stored(ratio);
    // Equals radius × (1 - wheel / ring). Example: radius 500, ring 11, wheel 7 gives 500 - 318.18
    // = 181.82.
    const float ringToWheel = Stored(radius - radius / ratio);
    const float wheelToPen =
        Stored(static_cast<double>(radius * settings.penPercent) / storedRatio / 100.0);
    // Stretches the farthest reach, ringToWheel + wheelToPen, to the radius. Here 500 / 340.91 ≈
    // 1.4667, so the two scaled lengths become 266.67 and 233.33 and add up to 500.
    const float scale = Stored(radius / (static_cast<double>(wheelToPen) + ringToWheel));
    const double scaledRingToWheel = Stored(static_cast<double>(ringToWheel) * scale);
    const double scaledWheelToPen = Stored(static_cast<double>(wheelToPen) * scale);
    // Equals ring / wheel - 1, here 0.5714. The pen turns this many times per turn of the wheel's
    // centre.
    const double penSpeed = Stored(static_cast<double>(storedRatio) - 1.0);
    // Uses the stored wheel size. For the initial settings that is 7 turns, about 43.98 radians,
    // or roughly 14,660 points at 0.003 a step.
    float angle = Stored(2.0 * settings.wheelSize * kPi);
    while (angle > 0.0F) {
        const double t = angle;
        const double penAngle = t * penSpeed;
        // The pen term enters y with the opposite sign, as for a wheel rolling inside the ring.
        const double x = scaledRingToWheel * Cos(t) + scaledWheelToPen * Cos(penAngle);
        const double y = scaledRingToWheel * Sin(t) - scaledWheelToPen * Sin(penAngle);
        // static_cast truncates towards zero, so both -0.7 and 0.7 land on the centre pixel. A
        // full reach of 500 gives x = 1000, one past a 1000-pixel client.
        points.push_back({radius + static_cast<int>(x), radius + static_cast<int>(y)});
        angle = Stored(static_cast<double>(angle) - kAngleStep);
    }
    return points;
}

std::vector<std::uint8_t> LitPixels(const Settings& settings, int clientWidth, int clientHeight)
{
    // Row-major, one byte a pixel. Several points on one pixel just set it to 1 again.
    std::vector<std::uint8_t> lit(static_cast<std::size_t>(clientWidth) * clientHeight, 0);
    for (const Point& point : CurvePoints(settings, clientWidth, clientHeight)) {
        // Points one past the client area are clipped away.
        if (point.x >= 0 && point.y >= 0 && point.x < clientWidth && point.y < clientHeight) {
            lit[static_cast<std::size_t>(point.y) * clientWidth + point.x] = 1;
        }
    }
    return lit;
}

// Empty when all four fields match. Otherwise it lists each differing field, joined with "; ", as
// in "ring 12, expected 11; pen 40%, expected 50%".
std::string SettingsDifference(const Settings& actual, const Settings& expected)
{
    const auto number = [](int value) { return std::to_string(value); };
    const auto percent = [](int value) { return std::to_string(value) + "%"; };
    const auto colour = [](std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
        return std::string(text);
    };
    std::string difference;
    const auto tell = [&difference](bool same, const char* what, const std::string& shown,
                                    const std::string& wanted) {
        if (!same) {
            difference += (difference.empty() ? "" : "; ") + std::string(what) + " " + shown +
                          ", expected " + wanted;
        }
    };
    tell(actual.ringSize == expected.ringSize, "ring", number(actual.ringSize),
         number(expected.ringSize));
    tell(actual.wheelSize == expected.wheelSize, "wheel", number(actual.wheelSize),
         number(expected.wheelSize));
    tell(actual.penPercent == expected.penPercent, "pen", percent(actual.penPercent),
         percent(expected.penPercent));
    tell(actual.penColor == expected.penColor, "pen colour", colour(actual.penColor),
         colour(expected.penColor));
    return difference;
}

std::string PictureDifference(const Settings& settings, int clientWidth, int clientHeight,
                              const ShownPicture& shown)
{
    constexpr std::uint32_t kBlack = 0;
    const std::uint32_t pen = settings.penColor;
    if (shown.width <= 0 || shown.height <= 0) {
        return "";  // nothing shown, nothing wrong
    }
    // The lit map is indexed only after the picture is known to lie inside the client and to hold
    // exactly width × height colours.
    const bool inside = shown.left >= 0 && shown.top >= 0 &&
                        shown.left + shown.width <= clientWidth &&
                        shown.top + shown.height <= clientHeight &&
                        shown.colours.size() == static_cast<std::size_t>(shown.width) * shown.height;
    char text[320];
    if (!inside) {
        std::snprintf(text, sizeof text,
                      "a picture of %lu pixels said to show %dx%d at (%d,%d) of a %dx%d client",
                      static_cast<unsigned long>(shown.colours.size()), shown.width, shown.height, shown.left, shown.top,
                      clientWidth, clientHeight);
        return text;
    }
    const std::vector<std::uint8_t> lit = LitPixels(settings, clientWidth, clientHeight);
    struct Wrong {
        long count = 0;
        int x = 0;
        int y = 0;
        std::uint32_t colour = 0;
    };
    Wrong missing;  // curve pixels not in the pen colour
    Wrong stray;    // other pixels not black
    for (int row = 0; row < shown.height; ++row) {
        for (int column = 0; column < shown.width; ++column) {
            const int x = shown.left + column;
            const int y = shown.top + row;
            const std::uint32_t colour =
                shown.colours[static_cast<std::size_t>(row) * shown.width + column];
            const bool traced = lit[static_cast<std::size_t>(y) * clientWidth + x] != 0;
            Wrong* wrong = nullptr;
            // A curve pixel must be exactly the pen colour, and any other pixel must be 0.
            if (traced && colour != pen) {
                wrong = &missing;
            } else if (!traced && colour != kBlack) {
                wrong = &stray;
            }
            // Every wrong pixel is counted, but only the first of each kind keeps its place and
            // colour for the message.
            if (wrong != nullptr && wrong->count++ == 0) {
                wrong->x = x;
                wrong->y = y;
                wrong->colour = colour;
            }
        }
    }
    if (missing.count == 0 && stray.count == 0) {
        return "";
    }
    std::snprintf(text, sizeof text,
                  "client %dx%d, shown (%d,%d)-(%d,%d): %ld curve pixels not in the pen colour "
                  "%06lx (first at %d,%d: %08lx), %ld other pixels not black (first at %d,%d: "
                  "%08lx)",
                  clientWidth, clientHeight, shown.left, shown.top, shown.left + shown.width,
                  shown.top + shown.height, missing.count, static_cast<unsigned long>(pen),
                  missing.x, missing.y, static_cast<unsigned long>(missing.colour), stray.count,
                  stray.x, stray.y, static_cast<unsigned long>(stray.colour));
    return text;
}

std::string StatusText(const Settings& settings, int clientWidth, int clientHeight)
{
    // Too small a client draws nothing, and the title shows the stored wheel.
    const bool drawn = std::min(clientWidth, clientHeight) / 2 >= kSmallestDrawnRadius;
    char status[32];
    std::snprintf(status, sizeof status, "%d / %d   %d%%", settings.ringSize,
                  drawn ? DrawnWheel(settings) : settings.wheelSize, settings.penPercent);
    return status;
}

std::string Title(const Settings& settings, int clientWidth, int clientHeight)
{
    return std::string("Wy\xf8" "eno  -   ") + StatusText(settings, clientWidth, clientHeight);
}

std::string TitleUtf8(const Settings& settings, int clientWidth, int clientHeight)
{
    // The title's one letter outside ASCII: r with caron.
    constexpr char kCp1250RCaron = '\xf8';
    std::string utf8;
    for (const char byte : Title(settings, clientWidth, clientHeight)) {
        // Each r-caron byte becomes the two-byte UTF-8 sequence. Every other byte is copied
        // unchanged.
        utf8 += byte == kCp1250RCaron ? std::string("\xc5\x99") : std::string(1, byte);
    }
    return utf8;
}

}  // namespace model
