// Prints a digest of the traced curve (point count and a hash of the whole
// point sequence) for every ring and wheel pair at several pen values and
// client sizes. The native build and the Windows build must print the same.
//   trace_digest [full|reduced] [PART/PARTS]
// full (the default) traces every pair in each sweep. reduced, for a Windows
// build that runs emulated, traces every pair once, taking the full-wheel
// sweeps' sizes and pens in turn, and the end-wheel sweep as it is: about a
// third of the work. PART/PARTS (from 0/2 to 1/2, say) prints only every
// PARTS-th trace of the grid, starting with the PART-th, so that several
// processes can share the work; their lines taken in turn give the whole.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "curve/trace.h"

#if defined(_WIN32)
#include <float.h>
#endif

namespace {

struct Sweep {
    int width;
    int height;
    int pen;
};

// Sweeps over every wheel of each ring, and one over only the smallest and
// the largest wheel.
constexpr Sweep kAllWheelSweeps[] = {
    {1000, 1000, 50},
    {641, 387, 100},
    {20, 21, 1},
};
constexpr Sweep kEndWheelSweep = {1000, 999, 7};
constexpr int kAllWheelSweepCount = sizeof kAllWheelSweeps / sizeof kAllWheelSweeps[0];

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

// Which traces of the grid this process prints.
struct Share {
    int part = 0;
    int parts = 1;
    int next = 0;  // index of the next trace in the grid
};

bool ParseShare(const char* text, Share& share)
{
    char end = '\0';
    return std::sscanf(text, "%d/%d%c", &share.part, &share.parts, &end) == 2 &&
           share.parts >= 1 && share.part >= 0 && share.part < share.parts;
}

void PrintDigest(Share& share, const Sweep& sweep, int ring, int wheel)
{
    if (share.next++ % share.parts != share.part) {
        return;
    }
    const curve::CurveSettings settings{ring, wheel, sweep.pen, 0};
    const Digest digest = DigestOf(sweep.width, sweep.height, settings);
    std::printf("%dx%d %d/%d %d%%: %ld %016llx\n", sweep.width, sweep.height, ring, wheel,
                sweep.pen, digest.count, static_cast<unsigned long long>(digest.hash));
}

}  // namespace

int main(int argc, char** argv)
{
    const bool reduced = argc >= 2 && std::strcmp(argv[1], "reduced") == 0;
    Share share;
    if (argc > 3 || (argc >= 2 && !reduced && std::strcmp(argv[1], "full") != 0) ||
        (argc == 3 && !ParseShare(argv[2], share))) {
        std::printf("usage: trace_digest [full|reduced] [PART/PARTS]\n");
        return 64;
    }
#if defined(_WIN32)
    // The start-up must have set the x87 precision control to 53 bits, the
    // same start-up object that the program links.
    if ((_controlfp(0, 0) & _MCW_PC) != _PC_53) {
        std::printf("x87 precision control is not 53 bits: %#x\n", _controlfp(0, 0) & _MCW_PC);
        return 1;
    }
#endif
    std::printf("grid: %s\n", reduced ? "reduced" : "full");
    if (reduced) {
        int pair = 0;
        for (int ring = 2; ring <= curve::kMaxRing; ++ring) {
            for (int wheel = 1; wheel < ring; ++wheel) {
                PrintDigest(share, kAllWheelSweeps[pair++ % kAllWheelSweepCount], ring, wheel);
            }
        }
    } else {
        for (const Sweep& sweep : kAllWheelSweeps) {
            for (int ring = 2; ring <= curve::kMaxRing; ++ring) {
                for (int wheel = 1; wheel < ring; ++wheel) {
                    PrintDigest(share, sweep, ring, wheel);
                }
            }
        }
    }
    for (int ring = 2; ring <= curve::kMaxRing; ++ring) {
        PrintDigest(share, kEndWheelSweep, ring, 1);
        if (ring > 2) {
            PrintDigest(share, kEndWheelSweep, ring, ring - 1);
        }
    }
    return 0;
}
