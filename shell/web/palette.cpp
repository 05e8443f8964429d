// Prints the engine's digit colours as the items of a JavaScript array of
// CSS colours, for the page's colour buttons, which are made with the page.
#include <cstdio>

#include "curve/settings.h"

int main()
{
    constexpr int kDigits = sizeof curve::DigitPalette / sizeof curve::DigitPalette[0];
    for (int digit = 0; digit < kDigits; ++digit) {
        const curve::Color color = curve::DigitPalette[digit];  // 0x00BBGGRR
        std::printf("%s'#%02x%02x%02x'", digit > 0 ? ", " : "", color & 0xFFU,
                    (color >> 8) & 0xFFU, (color >> 16) & 0xFFU);
    }
    std::printf("\n");
    return 0;
}
