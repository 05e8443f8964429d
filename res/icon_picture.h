// The program's icon: a red rosette of eight petals with purple wedges between
// them on a transparent ground, 32 x 32 pixels in the standard 16-colour
// palette. The icon generator draws the icon file and the icon theme's PNG
// from it; every program embeds that icon file.
#pragma once

#include <cmath>
#include <cstdint>

namespace icon {

constexpr int kSide = 32;
constexpr int kTransparent = -1;

// The standard 16-colour palette as 0xRRGGBB.
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr int kRed = 9;
constexpr int kDarkRed = 1;
constexpr int kPurple = 5;

constexpr double kOuterRadius = 15.5;   // petal tips
constexpr double kWedgeRadius = 10.5;   // purple wedges between the petals
constexpr int kPetals = 8;

// Palette index of the pixel in row y (top down) and column x, or kTransparent.
inline int PixelAt(int x, int y)
{
    const double dx = x + 0.5 - kSide / 2.0;
    const double dy = y + 0.5 - kSide / 2.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    // A petal's reach at this angle: eight lobes of a rose, tips on the
    // axes and the diagonals.
    const double lobe = std::fabs(std::cos(kPetals / 2.0 * std::atan2(dy, dx)));
    const double petalReach = kOuterRadius * std::pow(lobe, 0.7);
    if (r <= petalReach - 1.2 || r <= 1.5) {
        return kRed;
    }
    if (r <= petalReach) {
        return kDarkRed;  // outline so the petals read apart from the wedges
    }
    if (r <= kWedgeRadius) {
        return kPurple;
    }
    return kTransparent;
}

}  // namespace icon
