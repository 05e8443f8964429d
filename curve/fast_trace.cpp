// The fast points: sine and cosine by Cody-Waite reduction and Taylor
// polynomials on four angles at once, written with the compiler's generic
// vectors so that one source serves SSE2, AVX2 and WebAssembly alike. Every
// operation is a correctly rounded double operation, or, in the copy for
// processors with AVX2 and FMA, a fused multiply-add that rounds once where
// the pair would round twice; nothing is reassociated. The copies may
// therefore differ in their last bits, but the bound below holds for each
// (it counts every rounding the unfused pair makes), so each gives the
// same pixels.
//
// Error bound, for 0 <= x < kFastArgumentLimit = 2^14 (u = 2^-53):
//  1. n = the integer nearest x * 2/pi, as rounded (n < 2^14; the rounding of
//     the product can miss a tie by one, so |r| <= pi/4 + 2^-36 = R).
//     kHalfPiHigh holds 33 bits, so n * kHalfPiHigh is exact, and so is
//     x - n * kHalfPiHigh: for n > 0 (x > pi/4) both are multiples of 2^-53
//     and their difference is below 1; for n = 0 it is x. n * kHalfPiLow rounds by at most 2^-40 * u, the subtraction
//     after it (a result below 1) by u/2, and kHalfPiHigh + kHalfPiLow misses
//     pi/2 by under 2^-87: |r - (x - n pi/2)| < u. Sine and cosine have
//     derivatives of at most 1, so that is also its share of their error.
//  2. The Taylor polynomials stop after r^7 (sine) and r^8 (cosine); the
//     series alternate with falling terms, so the error is below the first
//     term left out: R^9/9! < 3.14e-7 and R^10/10! < 2.5e-8.
//  3. Evaluating them rounds a dozen times, each by at most u times a value
//     below 1: under 16u; the coefficients' own rounding adds under u.
//  So the fast sine and cosine are within 3.14e-7 + 18u < 3.15e-7 of the
//  true values. The C library's are within 1 ulp (glibc documents 1 ulp on
//  x86-64; musl, emscripten's, is fdlibm's, under 1 ulp): 2u for values up
//  to 1. So the two paths' sines and cosines differ by at most
//  E < 3.16e-7 < 2^-21.
//
// Carried through a coordinate, v = c a + p b (or c a - p b) with c, p > 0 and
// |a|, |b| <= 1 + E: the factors differ by at most c E + p E; each path
// rounds its two products (together at most (c + p)(1 + E) u) and its sum
// (as much again), so the two paths' v differ by at most (c + p)(E + 5u).
// The margin m = (c + p) 2^-20 covers that twice over, and with it the
// rounding of v - m and v + m themselves ((c + p) 2u each). Where
// trunc(v - m) = trunc(v + m), truncation is constant on the whole interval,
// which holds the library path's v: the pixel is the one it gives. Elsewhere
// the point is doubtful. At a 1000 x 1000 client that is about one
// coordinate in a thousand: the polynomials are short, the plain way rare.
#include "curve/fast_trace.h"

#include <cstdint>
#include <cstring>

// No vector crosses a call (the helpers are always inlined), so GCC's warning
// about how one would pass between functions built for different widths does
// not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace curve {
namespace {

constexpr int kLanes = 4;
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Bits = std::int64_t __attribute__((vector_size(kLanes * sizeof(std::int64_t))));
using Ints = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in two parts: its first 33 bits, and the rest rounded.
constexpr double kHalfPiHigh = 0x1.921fb544p+0;
constexpr double kHalfPiLow = 0x1.0b4611a626331p-34;
// Adding 1.5 * 2^52 rounds to an integer, which the low bits then hold.
constexpr double kRoundingShift = 0x1.8p52;
// Taylor coefficients: sin r = r (1 + r^2 (S3 + r^2 (S5 + ...))),
// cos r = 1 + r^2 (C2 + r^2 (C4 + ...)).
constexpr double kS3 = -1.0 / 6.0;
constexpr double kS5 = 1.0 / 120.0;
constexpr double kS7 = -1.0 / 5040.0;
constexpr double kC2 = -1.0 / 2.0;
constexpr double kC4 = 1.0 / 24.0;
constexpr double kC6 = -1.0 / 720.0;
constexpr double kC8 = 1.0 / 40320.0;
// The margin per unit of c + p (see above).
constexpr double kMarginPerUnit = 0x1p-20;

// The helpers below are inlined into each vector width's copy of the block
// function, so that each compiles for that width.
#define WYRENO_INLINE [[gnu::always_inline]] inline

template <class To, class From>
WYRENO_INLINE To BitCast(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

struct SineCosine {
    Doubles sine;
    Doubles cosine;
};

WYRENO_INLINE SineCosine SinCos(const Doubles& x)
{
    const Doubles shifted = x * kTwoOverPi + kRoundingShift;
    const Doubles n = shifted - kRoundingShift;
    const Bits quadrant = BitCast<Bits>(shifted) & 3;
    const Doubles r = (x - n * kHalfPiHigh) - n * kHalfPiLow;
    const Doubles z = r * r;
    const Doubles sinR = r + r * z * (kS3 + z * (kS5 + z * kS7));
    const Doubles cosR = 1.0 + z * (kC2 + z * (kC4 + z * (kC6 + z * kC8)));
    // Quadrant q: sin x = sin r, cos r, -sin r, -cos r; cos x = cos r, -sin r, -cos r, sin r.
    const Bits swap = (quadrant & 1) != 0;
    const Bits sinBits = BitCast<Bits>(swap ? cosR : sinR);
    const Bits cosBits = BitCast<Bits>(swap ? sinR : cosR);
    const Bits sinSign = (quadrant & 2) << 62;
    const Bits cosSign = ((quadrant + 1) & 2) << 62;
    return {BitCast<Doubles>(sinBits ^ sinSign), BitCast<Doubles>(cosBits ^ cosSign)};
}

template <class Vector, class Element>
WYRENO_INLINE Vector Load(const Element* from)
{
    Vector vector;
    std::memcpy(&vector, from, sizeof vector);
    return vector;
}

template <class Vector, class Element>
WYRENO_INLINE void Store(Element* to, const Vector& vector)
{
    std::memcpy(to, &vector, sizeof vector);
}

}  // namespace

#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
// SSE2 on every x86-64; AVX2's wider registers and FMA where the processor
// has them (x86-64-v3), chosen once when the program is loaded.
#define WYRENO_WIDEST_VECTORS __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
#endif
#ifndef WYRENO_WIDEST_VECTORS
#define WYRENO_WIDEST_VECTORS
#endif

WYRENO_WIDEST_VECTORS
void ComputeFastBlock(const PointTerms& terms, FastBlock& block, int count)
{
    const double margin = (terms.centre + terms.pen) * kMarginPerUnit;
    for (int first = 0; first < count; first += kLanes) {
        const Doubles sweep = Load<Doubles>(block.sweeps + first);
        const SineCosine sweepTerms = SinCos(sweep);
        const SineCosine penTerms = SinCos(sweep * terms.spin);
        const Doubles x = terms.centre * sweepTerms.cosine + terms.pen * penTerms.cosine;
        const Doubles y = terms.centre * sweepTerms.sine - terms.pen * penTerms.sine;
        const Ints lowX = __builtin_convertvector(x - margin, Ints);
        const Ints highX = __builtin_convertvector(x + margin, Ints);
        const Ints lowY = __builtin_convertvector(y - margin, Ints);
        const Ints highY = __builtin_convertvector(y + margin, Ints);
        Store(block.xs + first, terms.radius + lowX);
        Store(block.ys + first, terms.radius + lowY);
        Store(block.doubtful + first, (lowX != highX) | (lowY != highY));
    }
}

void ComputeFastSinesCosines(const double* angles, double* sines, double* cosines, int count)
{
    for (int first = 0; first < count; first += kLanes) {
        const int lanes = count - first < kLanes ? count - first : kLanes;
        double lane[kLanes] = {};
        std::memcpy(lane, angles + first, sizeof(double) * static_cast<unsigned>(lanes));
        const SineCosine result = SinCos(Load<Doubles>(lane));
        for (int i = 0; i < lanes; ++i) {
            sines[first + i] = result.sine[i];
            cosines[first + i] = result.cosine[i];
        }
    }
}

}  // namespace curve
