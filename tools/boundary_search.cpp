// Finds the traced points that lie nearest a truncation boundary: over every
// ring and wheel pair, several pens and client sizes, the point of each trace
// whose plain coordinate (before truncation) is closest to an integer other
// than 0, where truncation jumps, relative to the figure's size. Prints the
// closest few as rows for the table of near-boundary points in
// tests/unit/fast_trace_test.cpp. With FIRST, only the points from that index
// on (1: past the start, where the rules put many points on the radius).
//   boundary_search [ROWS [FIRST]]
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "curve/trace.h"

namespace {

struct Found {
    double distance;  // from the nearest integer, relative to the coordinate's scale
    int width;
    int height;
    curve::CurveSettings settings;
    long index;
};

constexpr int kMostRows = 64;
Found Closest[kMostRows];
int FoundCount = 0;
long FirstIndex = 0;

void Keep(const Found& found, int rows)
{
    if (FoundCount == rows && Closest[rows - 1].distance <= found.distance) {
        return;
    }
    int at = FoundCount < rows ? FoundCount++ : rows - 1;
    while (at > 0 && Closest[at - 1].distance > found.distance) {
        Closest[at] = Closest[at - 1];
        --at;
    }
    Closest[at] = found;
}

// How far a value lies from the nearest boundary of truncation (every
// integer but 0).
double FromBoundary(double value)
{
    const double nearest = std::nearbyint(value);
    return nearest == 0.0 ? 1.0 - std::fabs(value) : std::fabs(value - nearest);
}

void Search(int width, int height, const curve::CurveSettings& settings, int rows)
{
    const int radius = (width < height ? width : height) / 2;
    const curve::TraceGeometry geometry = curve::ComputeGeometry(radius, settings);
    const double centre = geometry.centreDistance;
    const double pen = geometry.penDistance;
    const double spin = geometry.spinRatio;
    Found closest{2.0, width, height, settings, 0};
    float angle = geometry.startAngle;
    for (long index = 0; angle > 0.0F; ++index) {
        const double sweep = angle;
        angle = curve::NextAngle(angle);
        const double penAngle = sweep * spin;
        const double y = centre * curve::Sine(sweep) - pen * curve::Sine(penAngle);
        const double x = centre * curve::Cosine(sweep) + pen * curve::Cosine(penAngle);
        const double distance = std::fmin(FromBoundary(x), FromBoundary(y)) / (centre + pen);
        if (index >= FirstIndex && distance < closest.distance) {
            closest.distance = distance;
            closest.index = index;
        }
    }
    Keep(closest, rows);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 12;
    FirstIndex = argc > 2 ? std::atol(argv[2]) : 0;
    if (rows < 1 || rows > kMostRows || FirstIndex < 0) {
        std::fprintf(stderr, "usage: boundary_search [ROWS up to %d [FIRST]]\n", kMostRows);
        return 64;
    }
    const int sizes[][2] = {{1000, 1000}, {600, 600}, {641, 387}, {20, 21}, {1170, 2532}, {3840, 2160}};
    const int pens[] = {1, 7, 50, 100};
    for (const auto& size : sizes) {
        for (const int pen : pens) {
            for (int ring = 2; ring <= curve::kMaxRing; ++ring) {
                for (int wheel = 1; wheel < ring; ++wheel) {
                    Search(size[0], size[1], {ring, wheel, pen, 0}, rows);
                }
            }
        }
    }
    for (int i = 0; i < FoundCount; ++i) {
        const Found& found = Closest[i];
        std::printf("{%d, %d, {%d, %d, %d, 0}, %ld},  // %.3g\n", found.width, found.height,
                    found.settings.ringSize, found.settings.wheelSize, found.settings.penPercent,
                    found.index, found.distance);
    }
    return 0;
}
