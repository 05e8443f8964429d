// Tracing of the hypotrochoid: the ordered pixel positions of the curve for
// a client area, handed one by one to a sink that stores nothing.
#pragma once

#include <cmath>

#include "curve/settings.h"
#include "curve/fast_trace.h"

namespace curve {

struct CurvePoint {
    int x;
    int y;
};

// Below this radius (a smaller client side under 20 pixels) nothing is drawn.
constexpr int kMinRadius = 10;
constexpr double kPi = 3.141592653589793;
// 0.003 as a float: bit pattern 0x3B449BA6.
constexpr float kAngleStep = 0.003F;

// Rounds to single precision. Where the compiler may keep a double in a wider
// register (x87), a volatile store rounds through memory; elsewhere the
// conversion itself rounds.
inline float StoreFloat(double value)
{
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ == 0
    return static_cast<float>(value);
#else
    volatile float stored = static_cast<float>(value);
    return stored;
#endif
}

#if defined(__MINGW32__) && defined(__i386__)
// 32-bit Windows with mingw-w64: the runtime library's own sine and cosine (msvcrt.dll),
// called through their import pointers. The static C library would substitute
// its x87 fsin/fsincos versions, whose argument reduction is inexact.
extern "C" double (*_imp__sin)(double);
extern "C" double (*_imp__cos)(double);
inline double Sine(double value) { return _imp__sin(value); }
inline double Cosine(double value) { return _imp__cos(value); }
#else
// The double-precision sine and cosine, never the float overloads.
inline double Sine(double value) { return std::sin(value); }
inline double Cosine(double value) { return std::cos(value); }
#endif

// The scaled quantities of one trace, each rounded to float as it is stored.
struct TraceGeometry {
    int wheel;  // the effective wheel size
    float toothRatio;
    float centreDistance;
    float penDistance;
    float fitScale;
    float spinRatio;
    float startAngle;
};

inline TraceGeometry ComputeGeometry(int radius, const CurveSettings& settings)
{
    TraceGeometry geometry{};
    geometry.wheel = EffectiveWheel(settings);
    const double exactRatio =
        static_cast<double>(settings.ringSize) / static_cast<double>(geometry.wheel);
    geometry.toothRatio = StoreFloat(exactRatio);
    const float centreDistance = StoreFloat(radius - radius / exactRatio);
    const float penDistance = StoreFloat(static_cast<double>(radius * settings.penPercent) /
                                         static_cast<double>(geometry.toothRatio) / 100.0);
    geometry.fitScale = StoreFloat(
        radius / (static_cast<double>(penDistance) + static_cast<double>(centreDistance)));
    geometry.centreDistance =
        StoreFloat(static_cast<double>(centreDistance) * static_cast<double>(geometry.fitScale));
    geometry.penDistance =
        StoreFloat(static_cast<double>(penDistance) * static_cast<double>(geometry.fitScale));
    geometry.spinRatio = StoreFloat(static_cast<double>(geometry.toothRatio) - 1.0);
    // The sweep length follows the stored wheel, not the effective one.
    geometry.startAngle = StoreFloat(static_cast<double>(2 * settings.wheelSize) * kPi);
    return geometry;
}

// Which way the trace computes its points. Both give the same points: the
// fast way takes the plain way for every point it cannot prove.
enum class TracePath {
    Fast,   // the fast points where the build has them, else the plain way
    Plain,  // the C library's sine and cosine for every point
};

// What a trace did, for the tests and the benchmark.
struct TraceCounts {
    long points = 0;
    long plainPoints = 0;       // points computed the plain way: all of them on the plain path
    long firstPlainPoint = -1;  // the index of the first of them, -1 when there is none
};

// One point the plain way: the double-precision sine and cosine of the sweep
// and of the pen angle, the products, the sum, truncation towards zero.
inline CurvePoint PlainPoint(const PointTerms& terms, double sweep)
{
    const double penAngle = sweep * terms.spin;
    const int y = terms.radius +
                  static_cast<int>(terms.centre * Sine(sweep) - terms.pen * Sine(penAngle));
    const int x = terms.radius +
                  static_cast<int>(terms.centre * Cosine(sweep) + terms.pen * Cosine(penAngle));
    return {x, y};
}

// The next angle: one step down, rounded to float.
inline float NextAngle(float angle)
{
    return StoreFloat(static_cast<double>(angle) - static_cast<double>(kAngleStep));
}

template <class Sink>
void TracePlainPoints(const PointTerms& terms, float angle, Sink& sink, TraceCounts& counts)
{
    while (angle > 0.0F) {
        const CurvePoint point = PlainPoint(terms, angle);
        sink(point.x, point.y);
        ++counts.points;
        angle = NextAngle(angle);
    }
    counts.plainPoints = counts.points;
    counts.firstPlainPoint = counts.points > 0 ? 0 : -1;
}

#if defined(WYRENO_FAST_TRACE)
// The same points a block at a time; a doubtful point is computed the plain way.
template <class Sink>
void TraceFastPoints(const PointTerms& terms, float angle, Sink& sink, TraceCounts& counts)
{
    FastBlock block{};
    while (angle > 0.0F) {
        const int count = FillSweeps(block, angle);
        if (!ComputeFastBlock(terms, block, count)) {
            for (int i = 0; i < count; ++i) {
                sink(block.xs[i], block.ys[i]);
            }
            counts.points += count;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (block.doubtful[i] == 0) {
                sink(block.xs[i], block.ys[i]);
                continue;
            }
            const CurvePoint point = PlainPoint(terms, block.sweeps[i]);
            if (counts.plainPoints++ == 0) {
                counts.firstPlainPoint = counts.points + i;
            }
            sink(point.x, point.y);
        }
        counts.points += count;
    }
}
#endif

// Calls sink(x, y) once per point, in order, and returns the wheel size the
// title shows: the effective wheel when the curve was traced, the stored one
// when the client area is too small. Every real operation is a double
// operation; each float quantity is rounded when it is stored.
template <class Sink>
int TraceCurve(int clientWidth, int clientHeight, const CurveSettings& settings, Sink&& sink,
               TracePath path = TracePath::Fast, TraceCounts* counts = nullptr)
{
    TraceCounts counted;
    const int smallerSide = clientWidth < clientHeight ? clientWidth : clientHeight;
    const int radius = smallerSide / 2;
    if (radius < kMinRadius) {
        if (counts != nullptr) {
            *counts = counted;
        }
        return settings.wheelSize;
    }

    const TraceGeometry geometry = ComputeGeometry(radius, settings);
    const PointTerms terms{geometry.centreDistance, geometry.penDistance, geometry.spinRatio,
                           radius};
#if defined(WYRENO_FAST_TRACE)
    if (path == TracePath::Fast && FastPathCovers(terms, geometry.startAngle)) {
        TraceFastPoints(terms, geometry.startAngle, sink, counted);
    } else {
        TracePlainPoints(terms, geometry.startAngle, sink, counted);
    }
#else
    static_cast<void>(path);
    TracePlainPoints(terms, geometry.startAngle, sink, counted);
#endif
    if (counts != nullptr) {
        *counts = counted;
    }
    return geometry.wheel;
}

}  // namespace curve
