/*
 * Checks the curve settings against their rules: the start values, Gcd, the wheel the drawing
 * uses, the eight step functions, the colour palette and the title text. Ring steps ignore shared
 * factors, so the stored wheel may share one with the ring; EffectiveWheel then yields the largest
 * coprime value not above it and leaves the stored one alone. Step cases compare whole settings
 * through model::SettingsDifference, which is empty on a match. FormatStatus writes into the
 * shared curve::TitleText buffer, so each call overwrites what the last one left.
 */
#include "curve/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model.h"

namespace {

using curve::CurveSettings;

// Both kInitialSettings and the live curve::Settings must start at these values; 7 and 11 share no
// factor, so the wheel drawn equals the one stored.
TEST(InitialSettings, AreTheDocumentedOnes)
{
    const CurveSettings& s = curve::kInitialSettings;
    EXPECT_EQ(s.ringSize, 11);
    EXPECT_EQ(s.wheelSize, 7);
    EXPECT_EQ(s.penPercent, 50);
    EXPECT_EQ(s.penColor, 0x00965AF0U);
    EXPECT_EQ(curve::Settings.ringSize, 11);
    EXPECT_EQ(curve::Settings.wheelSize, 7);
    EXPECT_EQ(curve::Gcd(7, 11), 1);
    EXPECT_EQ(curve::EffectiveWheel(s), 7);
}

TEST(Gcd, FollowsEuclid)
{
    EXPECT_EQ(curve::Gcd(12, 18), 6);
    EXPECT_EQ(curve::Gcd(18, 12), 6);
    EXPECT_EQ(curve::Gcd(1, 50), 1);
    EXPECT_EQ(curve::Gcd(49, 50), 1);
    EXPECT_EQ(curve::Gcd(7, 14), 7);
}

struct EffectiveCase {
    int ring;
    int wheel;
    int expected;
};

TEST(EffectiveWheel, IsTheLargestCoprimeNotAboveTheStoredWheel)
{
    // Each case walks down from the stored wheel to the first value coprime to the ring. For ring
    // 12 and wheel 10, the values 10, 9 and 8 share 2, 3 and 4 with 12, which gives 7. For 50 and
    // 45 the result is 43, and for 4 and 2 only 1 remains.
    const EffectiveCase cases[] = {
        {11, 7, 7}, {14, 7, 5}, {12, 10, 7}, {4, 2, 1}, {50, 49, 49}, {50, 45, 43}, {2, 1, 1},
    };
    for (const EffectiveCase& c : cases) {
        const CurveSettings s{c.ring, c.wheel, 50, 0};
        EXPECT_EQ(curve::EffectiveWheel(s), c.expected) << c.ring << " / " << c.wheel;
        EXPECT_EQ(s.wheelSize, c.wheel);
    }
}

using Step = void (*)(CurveSettings&);

struct StepCase {
    const char* name;
    Step step;
    CurveSettings before;
    CurveSettings after;
};

constexpr curve::Color kC = 0x00965AF0;

TEST(Stepping, KeepsEveryBoundAndSkipsSharedFactors)
{
    // The ring stays at most 50 and above the wheel, and the wheel stays at least 1 and below the
    // ring. The pen moves within 1 to 100 in coarse steps of 10 and fine steps of 1, and a coarse
    // step down from 5 lands on 10. Wheel steps pass over shared factors, as 8 going from 7 to 9
    // for ring 14, while the ring goes from 15 to 14 beside wheel 7.
    const StepCase cases[] = {
        {"IncreaseRing from 11", curve::IncreaseRing, {11, 7, 50, kC}, {12, 7, 50, kC}},
        {"IncreaseRing at 50", curve::IncreaseRing, {50, 7, 50, kC}, {50, 7, 50, kC}},
        {"DecreaseRing just above the wheel", curve::DecreaseRing, {8, 7, 50, kC}, {8, 7, 50, kC}},
        {"DecreaseRing from 9", curve::DecreaseRing, {9, 7, 50, kC}, {8, 7, 50, kC}},
        {"DecreaseRing ignores shared factors", curve::DecreaseRing, {15, 7, 50, kC}, {14, 7, 50, kC}},
        {"IncreaseWheel at ring - 1", curve::IncreaseWheel, {12, 11, 50, kC}, {12, 11, 50, kC}},
        {"IncreaseWheel skips 6 for ring 12", curve::IncreaseWheel, {12, 5, 50, kC}, {12, 7, 50, kC}},
        {"IncreaseWheel from a shared stored wheel", curve::IncreaseWheel, {14, 7, 50, kC}, {14, 9, 50, kC}},
        {"IncreaseWheel stops at the bound", curve::IncreaseWheel, {50, 47, 50, kC}, {50, 49, 50, kC}},
        {"DecreaseWheel skips 4, 3, 2 for ring 12", curve::DecreaseWheel, {12, 5, 50, kC}, {12, 1, 50, kC}},
        {"DecreaseWheel at 1", curve::DecreaseWheel, {12, 1, 50, kC}, {12, 1, 50, kC}},
        {"DecreaseWheel from a shared stored wheel", curve::DecreaseWheel, {14, 7, 50, kC}, {14, 5, 50, kC}},
        {"IncreasePenCoarse 95", curve::IncreasePenCoarse, {11, 7, 95, kC}, {11, 7, 100, kC}},
        {"IncreasePenCoarse 100", curve::IncreasePenCoarse, {11, 7, 100, kC}, {11, 7, 100, kC}},
        {"DecreasePenCoarse 100", curve::DecreasePenCoarse, {11, 7, 100, kC}, {11, 7, 90, kC}},
        {"DecreasePenCoarse 15", curve::DecreasePenCoarse, {11, 7, 15, kC}, {11, 7, 10, kC}},
        {"DecreasePenCoarse 5 raises to 10", curve::DecreasePenCoarse, {11, 7, 5, kC}, {11, 7, 10, kC}},
        {"IncreasePenFine 99", curve::IncreasePenFine, {11, 7, 99, kC}, {11, 7, 100, kC}},
        {"IncreasePenFine 100", curve::IncreasePenFine, {11, 7, 100, kC}, {11, 7, 100, kC}},
        {"DecreasePenFine 2", curve::DecreasePenFine, {11, 7, 2, kC}, {11, 7, 1, kC}},
        {"DecreasePenFine 1", curve::DecreasePenFine, {11, 7, 1, kC}, {11, 7, 1, kC}},
    };
    for (const StepCase& c : cases) {
        CurveSettings s = c.before;
        c.step(s);
        EXPECT_EQ(model::SettingsDifference(s, c.after), "") << c.name;
    }
}

TEST(Stepping, RingRaisedPastTheWheelLeavesASharedStoredWheel)
{
    // Three ring steps reach 14, which shares 7 with the stored wheel; the stored wheel stays 7
    // while the drawn one falls to 5, since 6 shares 2 with 14.
    CurveSettings s = curve::kInitialSettings;
    for (int i = 0; i < 3; ++i) {
        curve::IncreaseRing(s);
    }
    EXPECT_EQ(s.ringSize, 14);
    EXPECT_EQ(s.wheelSize, 7);
    EXPECT_EQ(curve::EffectiveWheel(s), 5);
}

TEST(Stepping, RandomWalksKeepTheInvariants)
{
    const Step steps[] = {curve::IncreaseRing,      curve::DecreaseRing,     curve::IncreaseWheel,
                          curve::DecreaseWheel,     curve::IncreasePenCoarse, curve::DecreasePenCoarse,
                          curve::IncreasePenFine,   curve::DecreasePenFine};
    CurveSettings s = curve::kInitialSettings;
    unsigned seed = 12345;
    for (int i = 0; i < 100000; ++i) {
        // A fixed linear congruential sequence, so the walk is the same on every run; the bits
        // from 16 up pick one of the eight steps.
        seed = seed * 1103515245U + 12345U;
        const int which = static_cast<int>((seed >> 16) % 8);
        steps[which](s);
        ASSERT_GE(s.wheelSize, 1);
        ASSERT_LT(s.wheelSize, s.ringSize);
        ASSERT_LE(s.ringSize, 50);
        ASSERT_GE(s.penPercent, 1);
        ASSERT_LE(s.penPercent, 100);
        // Coprimality is asserted only right after a wheel step, since a ring step may leave a
        // shared stored wheel, as the test above shows.
        if (which == 2 || which == 3) {
            ASSERT_EQ(curve::Gcd(s.wheelSize, s.ringSize), 1);
        }
    }
}

TEST(SelectColor, TakesThePaletteEntry)
{
    const curve::Color expected[10] = {0x00999999, 0x00EE0000, 0x0000EE00, 0x00DDDD00, 0x000000FF,
                                       0x00EE00EE, 0x0000EEEE, 0x00BBBBBB, 0x00CC33AA, 0x00BB55FF};
    for (int digit = 0; digit < 10; ++digit) {
        CurveSettings s = curve::kInitialSettings;
        // Each digit replaces only the colour; ring and pen percent keep their start values.
        curve::SelectColor(s, digit);
        EXPECT_EQ(s.penColor, expected[digit]) << digit;
        EXPECT_EQ(s.ringSize, 11);
        EXPECT_EQ(s.penPercent, 50);
    }
}

TEST(SelectColor, IgnoresAnythingButADigit)
{
    CurveSettings s = curve::kInitialSettings;
    // Values just outside 0 to 9 on either side leave the start colour in place.
    curve::SelectColor(s, -1);
    curve::SelectColor(s, 10);
    EXPECT_EQ(s.penColor, 0x00965AF0U);
}

struct StatusCase {
    int ring;
    int wheel;
    int percent;
    const char* title;
};

TEST(FormatStatus, WritesPrefixAndStatusAsOneString)
{
    const StatusCase cases[] = {
        {11, 7, 50, "Wy\xf8" "eno  -   11 / 7   50%"},
        {50, 49, 100, "Wy\xf8" "eno  -   50 / 49   100%"},
        {2, 1, 1, "Wy\xf8" "eno  -   2 / 1   1%"},
        {14, 5, 50, "Wy\xf8" "eno  -   14 / 5   50%"},
    };
    for (const StatusCase& c : cases) {
        // Start from a longer text so stale bytes would show.
        curve::FormatStatus(50, 49, 100);
        curve::FormatStatus(c.ring, c.wheel, c.percent);
        EXPECT_EQ(std::string(curve::TitleText), c.title);
        const std::size_t length = std::strlen(curve::TitleText);
        // The text must end before the buffer's last byte, leaving room for its terminator.
        EXPECT_LT(length, sizeof curve::TitleText);
    }
    // The prefix byte above 0x7F is read as unsigned char, so the signedness of char cannot change
    // the comparison.
    EXPECT_EQ(static_cast<unsigned char>(curve::TitleText[2]), 0xF8);
    EXPECT_EQ(std::strncmp(curve::TitleText, "Wy\xf8" "eno  -   ", curve::kTitlePrefixLength), 0);
}

TEST(FormatStatus, StaysInsideTheStatusAreaForOversizedValues)
{
    // The lowest int in every field gives the longest numbers; the text is cut to kTitleSize - 1
    // characters with the terminator in the last byte.
    curve::FormatStatus(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1);
    EXPECT_EQ(curve::TitleText[curve::kTitleSize - 1], '\0');
    EXPECT_EQ(std::strlen(curve::TitleText), static_cast<std::size_t>(curve::kTitleSize - 1));
    // Puts the start status back so the shared buffer holds a normal title for later tests.
    curve::FormatStatus(11, 7, 50);
}

}  // namespace
