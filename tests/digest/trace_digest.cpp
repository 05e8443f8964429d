// Prints a digest of the traced curve (point count and a hash of the whole
// point sequence) for every ring and wheel pair at several pen values and
// client sizes. Every build must print the lines of trace_digest.txt, which
// the tests' model printed (--model) and which the build never writes.
//   trace_digest [--plain|--model] [full|reduced|small] [PART/PARTS]
// --plain traces every point the plain way, never the fast way; --model
// takes the points from the tests' model (natively only).
// full (the default) traces every pair in each sweep. reduced traces every
// pair once, taking the full-wheel sweeps' sizes and pens in turn, and the
// end-wheel sweep as it is: about a third of the work. small, for a Windows
// build whose x87 code runs emulated, takes of those only the pairs with the
// smallest wheels and every pair of the largest ring, besides the end-wheel
// sweep, which gives every ring its largest wheel: every ring and every wheel
// and the longest traces, in about a quarter of the reduced grid's points.
// PART/PARTS (from 0/2 to 1/2, say) prints only every
// PARTS-th trace of the grid, starting with the PART-th, so that several
// processes can share the work; their lines taken in turn give the whole.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "curve/trace.h"
#if defined(WYRENO_DIGEST_MODEL)
#include "model.h"
#endif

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

// The small grid's wheels for every ring (a trace's length grows with its wheel).
constexpr int kSmallGridWheels = 12;

enum class Grid { Full, Reduced, Small };

bool InGrid(Grid grid, int ring, int wheel)
{
    return grid != Grid::Small || wheel <= kSmallGridWheels || ring == curve::kMaxRing;
}

struct Digest {
    long count;
    std::uint64_t hash;
};

enum class Source { Fast, Plain, Model };

Digest DigestOf(Source source, int width, int height, const curve::CurveSettings& settings)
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
    const auto add = [&](int x, int y) {
        ++digest.count;
        mix(x);
        mix(y);
    };
#if defined(WYRENO_DIGEST_MODEL)
    if (source == Source::Model) {
        for (const model::Point& point : model::CurvePoints(settings, width, height)) {
            add(point.x, point.y);
        }
        mix(model::DrawnWheel(settings));  // every client of the grid is large enough to draw
        return digest;
    }
#endif
    const curve::TracePath path = source == Source::Plain ? curve::TracePath::Plain
                                                          : curve::TracePath::Fast;
    mix(curve::TraceCurve(width, height, settings, add, path));
    return digest;
}

// Which traces of the grid this process prints.
struct Share {
    Source source = Source::Fast;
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
    const Digest digest = DigestOf(share.source, sweep.width, sweep.height, settings);
    std::printf("%dx%d %d/%d %d%%: %ld %016llx\n", sweep.width, sweep.height, ring, wheel,
                sweep.pen, digest.count, static_cast<unsigned long long>(digest.hash));
}

bool ParseGrid(const char* name, Grid& grid)
{
    constexpr struct {
        const char* name;
        Grid grid;
    } kGrids[] = {{"full", Grid::Full}, {"reduced", Grid::Reduced}, {"small", Grid::Small}};
    for (const auto& known : kGrids) {
        if (std::strcmp(name, known.name) == 0) {
            grid = known.grid;
            return true;
        }
    }
    return false;
}

bool ParseSource(const char* option, Source& source)
{
    if (std::strcmp(option, "--plain") == 0) {
        source = Source::Plain;
        return true;
    }
#if defined(WYRENO_DIGEST_MODEL)
    if (std::strcmp(option, "--model") == 0) {
        source = Source::Model;
        return true;
    }
#endif
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    Share share;
    Grid grid = Grid::Full;
    const char* gridName = "full";
    int first = 1;  // the first argument after the option
    bool usable = true;
    if (argc > first && argv[first][0] == '-') {
        usable = ParseSource(argv[first++], share.source);
    }
    if (usable && argc > first) {
        gridName = argv[first];
        usable = ParseGrid(gridName, grid);
    }
    if (!usable || argc > first + 2 || (argc == first + 2 && !ParseShare(argv[first + 1], share))) {
        std::printf("usage: trace_digest [--plain|--model] [full|reduced|small] [PART/PARTS]\n");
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
    std::printf("grid: %s\n", gridName);
    if (grid == Grid::Full) {
        for (const Sweep& sweep : kAllWheelSweeps) {
            for (int ring = 2; ring <= curve::kMaxRing; ++ring) {
                for (int wheel = 1; wheel < ring; ++wheel) {
                    PrintDigest(share, sweep, ring, wheel);
                }
            }
        }
    } else {
        int pair = 0;
        for (int ring = 2; ring <= curve::kMaxRing; ++ring) {
            for (int wheel = 1; wheel < ring; ++wheel) {
                if (InGrid(grid, ring, wheel)) {
                    PrintDigest(share, kAllWheelSweeps[pair++ % kAllWheelSweepCount], ring, wheel);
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
