// Tracing of the hypotrochoid: the ordered pixel positions of the curve for
// a client area, handed one by one to a sink that stores nothing.
#pragma once

#include <cmath>

#include "curve/settings.h"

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

// Rounds to single precision through memory. A volatile store rounds on every
// compiler and target, also on x87 where a plain cast may keep the value in an
// extended register.
inline float StoreFloat(double value)
{
    volatile float stored = static_cast<float>(value);
    return stored;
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

// Calls sink(x, y) once per point, in order, and returns the wheel size the
// title shows: the effective wheel when the curve was traced, the stored one
// when the client area is too small. Every real operation is a double
// operation; each float quantity is rounded when it is stored.
template <class Sink>
int TraceCurve(int clientWidth, int clientHeight, const CurveSettings& settings, Sink&& sink)
{
    const int smallerSide = clientWidth < clientHeight ? clientWidth : clientHeight;
    const int radius = smallerSide / 2;
    if (radius < kMinRadius) {
        return settings.wheelSize;
    }

    const TraceGeometry geometry = ComputeGeometry(radius, settings);
    const double centre = geometry.centreDistance;
    const double pen = geometry.penDistance;
    const double spin = geometry.spinRatio;
    float angle = geometry.startAngle;
    while (angle > 0.0F) {
        const double sweep = angle;
        const double penAngle = sweep * spin;
        const int y = radius + static_cast<int>(centre * Sine(sweep) - pen * Sine(penAngle));
        const int x = radius + static_cast<int>(centre * Cosine(sweep) + pen * Cosine(penAngle));
        sink(x, y);
        angle = StoreFloat(sweep - static_cast<double>(kAngleStep));
    }
    return geometry.wheel;
}

}  // namespace curve
