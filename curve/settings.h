// Curve settings, the rules by which the keyboard commands change them,
// and the status text shown in the window title.
#pragma once

#include <cstdint>

namespace curve {

// A colour laid out as 0x00BBGGRR, the same bits as the platform's COLORREF.
using Color = std::uint32_t;

struct CurveSettings {
    int ringSize;
    int wheelSize;
    int penPercent;
    Color penColor;
};

constexpr int kMaxRing = 50;
constexpr int kMaxPen = 100;
constexpr int kMinPenCoarse = 10;
constexpr int kPenCoarseStep = 10;
constexpr CurveSettings kInitialSettings = {11, 7, 50, 0x00965AF0};

// Colours chosen by the digit keys 0 to 9.
extern const Color DigitPalette[10];

// The one instance for the whole run; only the stepping operations change it.
extern CurveSettings Settings;

// The title: a fixed 12-byte Windows-1250 prefix ("Wy\xf8" "eno  -   ")
// followed by a 20-byte status area that FormatStatus fills.
constexpr int kTitlePrefixLength = 12;
constexpr int kTitleSize = 32;
extern char TitleText[kTitleSize];

int Gcd(int a, int b);
int EffectiveWheel(const CurveSettings& settings);

void IncreaseRing(CurveSettings& settings);
void DecreaseRing(CurveSettings& settings);
void IncreaseWheel(CurveSettings& settings);
void DecreaseWheel(CurveSettings& settings);
void IncreasePenCoarse(CurveSettings& settings);
void DecreasePenCoarse(CurveSettings& settings);
void IncreasePenFine(CurveSettings& settings);
void DecreasePenFine(CurveSettings& settings);
void SelectColor(CurveSettings& settings, int digit);

void FormatStatus(int ring, int shownWheel, int percent);

}  // namespace curve
