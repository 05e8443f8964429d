// Prints a digest of the traced curve (point count and a hash of the whole
// point sequence) for every ring and wheel pair at several pen values and
// client sizes. The native build and the Windows build must print the same.
#include <cstdint>
#include <cstdio>

#include "curve/trace.h"

#if defined(_WIN32)
#include <float.h>
#endif

namespace {

struct Sweep {
    int width;
    int height;
    int pen;
    bool allWheels;  // otherwise only the smallest and largest wheel of each ring
};

constexpr Sweep kSweeps[] = {
    {1000, 1000, 50, true},
    {641, 387, 100, true},
    {20, 21, 1, true},
    {1000, 999, 7, false},
};

struct Digest {
    long count;
    std::uint64_t hash;
};

Digest DigestOf(int width, int height, const curve::CurveSettings& settings)
{
    // FNV-1a over the coordinates, in trace order.
    Digest digest{0, 1469598103934665603ULL};
    const auto mix = [&digest](int value) {
        auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            digest.hash = (digest.hash ^ (bits & 0xFFU)) * 1099511628211ULL;
            bits >>= 8;
        }
    };
    const int shown = curve::TraceCurve(width, height, settings, [&](int x, int y) {
        ++digest.count;
        mix(x);
        mix(y);
    });
    mix(shown);
    return digest;
}

}  // namespace

int main()
{
#if defined(_WIN32)
    // The start-up must have set the x87 precision control to 53 bits, the
    // same start-up object that the program links.
    if ((_controlfp(0, 0) & _MCW_PC) != _PC_53) {
        std::printf("x87 precision control is not 53 bits: %#x\n", _controlfp(0, 0) & _MCW_PC);
        return 1;
    }
#endif
    for (const Sweep& sweep : kSweeps) {
        for (int ring = 2; ring <= curve::kMaxRing; ++ring) {
            for (int wheel = 1; wheel < ring; ++wheel) {
                if (!sweep.allWheels && wheel != 1 && wheel != ring - 1) {
                    continue;
                }
                const curve::CurveSettings settings{ring, wheel, sweep.pen, 0};
                const Digest digest = DigestOf(sweep.width, sweep.height, settings);
                std::printf("%dx%d %d/%d %d%%: %ld %016llx\n", sweep.width, sweep.height, ring,
                            wheel, sweep.pen, digest.count,
                            static_cast<unsigned long long>(digest.hash));
            }
        }
    }
    return 0;
}
