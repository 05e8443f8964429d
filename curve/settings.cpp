#include "curve/settings.h"

#include <cstdio>

namespace curve {

const Color DigitPalette[10] = {
    0x00999999,  // 0 grey
    0x00EE0000,  // 1 blue
    0x0000EE00,  // 2 green
    0x00DDDD00,  // 3 cyan
    0x000000FF,  // 4 red
    0x00EE00EE,  // 5 magenta
    0x0000EEEE,  // 6 yellow
    0x00BBBBBB,  // 7 light grey
    0x00CC33AA,  // 8 violet
    0x00BB55FF,  // 9 pink
};

CurveSettings Settings = kInitialSettings;

// "\xf8" is split from "eno" so that the escape ends after two hex digits.
char TitleText[kTitleSize] = "Wy\xf8" "eno  -   ";

int Gcd(int a, int b)
{
    while (b != 0) {
        const int rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

int EffectiveWheel(const CurveSettings& settings)
{
    int k = settings.wheelSize;
    while (k > 1 && Gcd(k, settings.ringSize) != 1) {
        --k;
    }
    return k;
}

void IncreaseRing(CurveSettings& settings)
{
    if (settings.ringSize < kMaxRing) {
        ++settings.ringSize;
    }
}

void DecreaseRing(CurveSettings& settings)
{
    if (settings.ringSize > settings.wheelSize + 1) {
        --settings.ringSize;
    }
}

void IncreaseWheel(CurveSettings& settings)
{
    while (settings.wheelSize < settings.ringSize - 1) {
        ++settings.wheelSize;
        if (Gcd(settings.wheelSize, settings.ringSize) == 1) {
            return;
        }
    }
}

void DecreaseWheel(CurveSettings& settings)
{
    while (settings.wheelSize > 1) {
        --settings.wheelSize;
        if (Gcd(settings.wheelSize, settings.ringSize) == 1) {
            return;
        }
    }
}

void IncreasePenCoarse(CurveSettings& settings)
{
    settings.penPercent += kPenCoarseStep;
    if (settings.penPercent > kMaxPen) {
        settings.penPercent = kMaxPen;
    }
}

void DecreasePenCoarse(CurveSettings& settings)
{
    settings.penPercent -= kPenCoarseStep;
    if (settings.penPercent < kMinPenCoarse) {
        settings.penPercent = kMinPenCoarse;
    }
}

void IncreasePenFine(CurveSettings& settings)
{
    if (settings.penPercent < kMaxPen) {
        ++settings.penPercent;
    }
}

void DecreasePenFine(CurveSettings& settings)
{
    if (settings.penPercent > 1) {
        --settings.penPercent;
    }
}

void SelectColor(CurveSettings& settings, int digit)
{
    // Callers pass a digit; anything else would read outside the palette.
    if (digit >= 0 && digit <= 9) {
        settings.penColor = DigitPalette[digit];
    }
}

void FormatStatus(int ring, int shownWheel, int percent)
{
    constexpr char kStatusFormat[] = "%d / %d   %d%%";
    constexpr int kStatusSize = kTitleSize - kTitlePrefixLength;
    char* const status = TitleText + kTitlePrefixLength;
#if defined(_WIN32)
    // Windows: the runtime library's own formatting (msvcrt.dll), which the
    // program imports anyway. A text that fills the area is left without its
    // terminating NUL, so the area's last byte is set afterwards.
    _snprintf(status, kStatusSize, kStatusFormat, ring, shownWheel, percent);
    status[kStatusSize - 1] = '\0';
#else
    std::snprintf(status, kStatusSize, kStatusFormat, ring, shownWheel, percent);
#endif
}

}  // namespace curve
