// The fast points, written with the compiler's generic vectors of four
// doubles so that one source serves SSE2, AVX2 and WebAssembly alike.
//
// A block's sweeps usually fall by one constant step (the float stepping
// rounds the same way until the angle crosses a power of two). Such a block
// takes the sine and cosine of its first sweep and of its first pen angle,
// and turns them by a table of whole steps:
//   sin(a0 - t) = sin a0 cos t - cos a0 sin t,  cos(a0 - t) = cos a0 cos t + sin a0 sin t,
// four multiplies a lane where a sine and cosine cost some thirty. Any other
// block (one that crosses a power of two, or a lone point) evaluates each
// lane's sine and cosine itself.
//
// Sine and cosine (SinCos below), for 0 <= x < kFastArgumentLimit = 2^14,
// with u = 2^-53 the unit roundoff:
//  1. Reduction. n = the integer nearest x * 2/pi, as rounded (n < 2^14; the
//     rounding of the product can miss a tie by one, so |r| <= pi/4 + 2^-36
//     = R). kHalfPiHigh holds 33 bits, so n * kHalfPiHigh is exact, and so
//     is x - n * kHalfPiHigh: for n > 0 (x > pi/4) both are multiples of
//     2^-53 and their difference is below 1; for n = 0 it is x.
//     n * kHalfPiLow rounds by at most 2^-40 * u, the subtraction after it (a
//     result below 1) by u/2, and kHalfPiHigh + kHalfPiLow misses pi/2 by
//     under 2^-87: |r - (x - n pi/2)| < u. Sine and cosine have derivatives
//     of at most 1, so that is also its share of their error.
//  2. The Taylor polynomials stop after r^15 (sine) and r^16 (cosine); the
//     series alternate with falling terms, so the error is below the first
//     term left out: R^17/17! < 4.7e-17 < u/2.
//  3. Evaluating them rounds at most 17 times, each by at most u times a
//     value below 1, later multiplied only by values below 1 (z = r^2 and
//     r): under 17u. The coefficients' own rounding adds under u.
//  So SinCos is within 20u < 2^-48 = kFastSineCosineError of the true values.
//  Every operation is a correctly rounded double operation or a fused
//  multiply-add, which rounds once where the pair would round twice: the
//  count above is of the unfused pair, so it holds for every copy.
//
// The turned values: the four factors are each within 2^-48 of the true
// sines and cosines (at most 1 + 2^-48 in size), so the product sums are
// within 2^-48 (|cos t| + |sin t| + |cos a0| + |sin a0|) <= 2^-48 * 2 sqrt 2
// of the true sin(a0 - t), and round at most three times more, each by under
// 2u: within 2^-46 + 2^-50.
//
// The angles: the plain way takes the sine of each sweep a and of its pen
// angle fl(a spin). A turned lane's angles are a0 - t with t = fl(k step),
// and fl(a0 spin) - fl(t spin), where the sweep itself is a = fl(a0 - k step)
// (one rounding, or two without a fused multiply-add). Every value here is
// below 2^14 (the fast path's argument limit; k step is below 0.2, and 0.2
// spin below the pen angle's limit since the sweep starts at 2 pi or more),
// so each rounding moves an angle by at most 2^14 u = 2^-39; a rounding of
// the sweep moves its pen angle by at most that times spin, again within
// 2^-39 as sweep times spin stays below 2^14. At most six of them reach one
// angle: the two paths' arguments differ by under 6 * 2^-39 < 2^-36. (A lane
// that evaluates its own sine and cosine has the plain way's arguments, but
// a fused multiply-add may carry the pen angle's product unrounded into the
// reduction: one rounding of the same size.)
//
// So the two paths' sines and cosines differ by at most
//   E < 2^-36 + 2^-46 + 2^-50 + 2u (the C library's own error: glibc
//   documents 1 ulp on x86-64; musl, emscripten's, is fdlibm's, under 1 ulp)
//   < 2^-35.
//
// Carried through a coordinate, v = c a + p b (or c a - p b) with c, p > 0 and
// |a|, |b| <= 1 + E: the factors differ by at most c E + p E; each path
// rounds its two products (together at most (c + p)(1 + E) u) and its sum
// (as much again), so the two paths' v differ by at most (c + p)(E + 5u)
// < (c + p) 2^-34. The margin m = (c + p) 2^-32 (rounded by a part in 2^52)
// is larger. A point is doubtful where a coordinate lies within m of an
// integer other than 0 (v less its nearest integer is exact); elsewhere no
// such integer lies within m of v, truncation (which takes all of (-1, 1) to
// 0) is constant there, and the library path's v lies there: the pixel is
// the one it gives. A doubtful point the trace computes the plain way.
#include "curve/fast_trace.h"

#include <cstdint>
#include <cstring>

#include "curve/trace.h"

// No vector crosses a call (the helpers are always inlined), so GCC's warning
// about how one would pass between functions built for different widths does
// not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace curve {
namespace {

constexpr int kLanes = 4;
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using Bits = std::int64_t __attribute__((vector_size(kLanes * sizeof(std::int64_t))));
using Ints = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

constexpr Doubles kLaneIndex = {0.0, 1.0, 2.0, 3.0};

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in two parts: its first 33 bits, and the rest rounded.
constexpr double kHalfPiHigh = 0x1.921fb544p+0;
constexpr double kHalfPiLow = 0x1.0b4611a626331p-34;
// Adding 1.5 * 2^52 rounds to an integer, which the low bits then hold.
constexpr double kRoundingShift = 0x1.8p52;
// Every bit of a double but its sign.
constexpr std::int64_t kMagnitudeBits = 0x7FFFFFFFFFFFFFFF;
// Taylor coefficients: sin r = r (1 + r^2 (S3 + r^2 (S5 + ...))),
// cos r = 1 + r^2 (C2 + r^2 (C4 + ...)).
constexpr double kS3 = -1.0 / 6.0;
constexpr double kS5 = 1.0 / 120.0;
constexpr double kS7 = -1.0 / 5040.0;
constexpr double kS9 = 1.0 / 362880.0;
constexpr double kS11 = -1.0 / 39916800.0;
constexpr double kS13 = 1.0 / 6227020800.0;
constexpr double kS15 = -1.0 / 1307674368000.0;
constexpr double kC2 = -1.0 / 2.0;
constexpr double kC4 = 1.0 / 24.0;
constexpr double kC6 = -1.0 / 720.0;
constexpr double kC8 = 1.0 / 40320.0;
constexpr double kC10 = -1.0 / 3628800.0;
constexpr double kC12 = 1.0 / 479001600.0;
constexpr double kC14 = -1.0 / 87178291200.0;
constexpr double kC16 = 1.0 / 20922789888000.0;
// The margin per unit of c + p (see above).
constexpr double kMarginPerUnit = 0x1p-32;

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

WYRENO_INLINE Doubles Magnitude(const Doubles& values)
{
    return BitCast<Doubles>(BitCast<Bits>(values) & kMagnitudeBits);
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
    const Doubles sinR =
        r + r * z * (kS3 + z * (kS5 + z * (kS7 + z * (kS9 + z * (kS11 + z * (kS13 + z * kS15))))));
    const Doubles cosR =
        1.0 +
        z * (kC2 + z * (kC4 + z * (kC6 + z * (kC8 + z * (kC10 + z * (kC12 + z * (kC14 + z * kC16)))))));
    // Quadrant q: sin x = sin r, cos r, -sin r, -cos r; cos x = cos r, -sin r, -cos r, sin r.
    const Bits swap = (quadrant & 1) != 0;
    const Bits sinBits = BitCast<Bits>(swap ? cosR : sinR);
    const Bits cosBits = BitCast<Bits>(swap ? sinR : cosR);
    const Bits sinSign = (quadrant & 2) << 62;
    const Bits cosSign = ((quadrant + 1) & 2) << 62;
    return {BitCast<Doubles>(sinBits ^ sinSign), BitCast<Doubles>(cosBits ^ cosSign)};
}

// Truncates four points' coordinates to pixels, marks those within the margin
// of a truncation boundary (an integer other than 0, since truncation takes
// the whole of (-1, 1) to 0), and collects the marks.
WYRENO_INLINE Bits NearBoundary(const Doubles& v, double margin)
{
    // The nearest integer, and v's distance from it, exactly (|v| < 2^51).
    const Doubles nearest = (v + kRoundingShift) - kRoundingShift;
    return (Magnitude(v - nearest) < margin) & (nearest != 0.0);
}

WYRENO_INLINE void StorePixels(const PointTerms& terms, double margin, const Doubles& x,
                               const Doubles& y, FastBlock& block, int first, Bits& anyDoubtful)
{
    const Bits doubtful = NearBoundary(x, margin) | NearBoundary(y, margin);
    Store(block.xs + first, terms.radius + __builtin_convertvector(x, Ints));
    Store(block.ys + first, terms.radius + __builtin_convertvector(y, Ints));
    Store(block.doubtful + first, doubtful);
    anyDoubtful |= doubtful;
}

// The table of whole steps for this step and spin (see StepTable).
WYRENO_INLINE void BuildStepTable(StepTable& table, double step, double spin)
{
    for (int k = 0; k < kFastBlock; k += kLanes) {
        const Doubles turn = (kLaneIndex + static_cast<double>(k)) * step;
        const SineCosine sweepTurn = SinCos(turn);
        const SineCosine penTurn = SinCos(turn * spin);
        Store(table.sweepSines + k, sweepTurn.sine);
        Store(table.sweepCosines + k, sweepTurn.cosine);
        Store(table.penSines + k, penTurn.sine);
        Store(table.penCosines + k, penTurn.cosine);
    }
    table.step = step;
    table.spin = spin;
}

// A block that falls by one step: its first sweep and pen angle turned by the table.
WYRENO_INLINE Bits ComputeSteppedBlock(const PointTerms& terms, FastBlock& block, int count)
{
    Bits anyDoubtful = {};
    const double margin = (terms.centre + terms.pen) * kMarginPerUnit;
    const double first = block.sweeps[0];
    const SineCosine start = SinCos(Doubles{first, first * terms.spin, 0.0, 0.0});
    const double sweepSine = start.sine[0];
    const double sweepCosine = start.cosine[0];
    const double penSine = start.sine[1];
    const double penCosine = start.cosine[1];
    const StepTable& table = block.steps;
    for (int k = 0; k < count; k += kLanes) {
        const Doubles turnSine = Load<Doubles>(table.sweepSines + k);
        const Doubles turnCosine = Load<Doubles>(table.sweepCosines + k);
        const Doubles penTurnSine = Load<Doubles>(table.penSines + k);
        const Doubles penTurnCosine = Load<Doubles>(table.penCosines + k);
        const Doubles turnedSine = sweepSine * turnCosine - sweepCosine * turnSine;
        const Doubles turnedCosine = sweepCosine * turnCosine + sweepSine * turnSine;
        const Doubles turnedPenSine = penSine * penTurnCosine - penCosine * penTurnSine;
        const Doubles turnedPenCosine = penCosine * penTurnCosine + penSine * penTurnSine;
        const Doubles x = terms.centre * turnedCosine + terms.pen * turnedPenCosine;
        const Doubles y = terms.centre * turnedSine - terms.pen * turnedPenSine;
        StorePixels(terms, margin, x, y, block, k, anyDoubtful);
    }
    return anyDoubtful;
}

// Any block: every lane's sines and cosines evaluated for it.
WYRENO_INLINE Bits ComputeEachPoint(const PointTerms& terms, FastBlock& block, int count)
{
    Bits anyDoubtful = {};
    const double margin = (terms.centre + terms.pen) * kMarginPerUnit;
    for (int k = 0; k < count; k += kLanes) {
        const Doubles sweep = Load<Doubles>(block.sweeps + k);
        const SineCosine sweepTerms = SinCos(sweep);
        const SineCosine penTerms = SinCos(sweep * terms.spin);
        const Doubles x = terms.centre * sweepTerms.cosine + terms.pen * penTerms.cosine;
        const Doubles y = terms.centre * sweepTerms.sine - terms.pen * penTerms.sine;
        StorePixels(terms, margin, x, y, block, k, anyDoubtful);
    }
    return anyDoubtful;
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
int FillSweeps(FastBlock& block, float& angle)
{
    // Candidates first - k step, kept when each one stepped the plain way is
    // the next: then, from the true first angle on, each is the true one.
    const double first = angle;
    const double step = first - static_cast<double>(NextAngle(angle));
    Doubles current = first - kLaneIndex * step;
    Bits strays = {};
    for (int k = 0; k < kFastBlock; k += kLanes) {
        const Doubles following = first - (kLaneIndex + static_cast<double>(k + kLanes)) * step;
        const Doubles next = __builtin_shufflevector(current, following, 1, 2, 3, 4);
        const Doubles stepped = __builtin_convertvector(
            __builtin_convertvector(current - static_cast<double>(kAngleStep), Floats), Doubles);
        strays |= stepped != next;
        Store(block.sweeps + k, current);
        current = following;
    }
    if ((strays[0] | strays[1] | strays[2] | strays[3]) == 0 && current[0] > 0.0) {
        // All kFastBlock are positive; current[0] is the angle after them.
        angle = static_cast<float>(current[0]);
        block.step = step;
        return kFastBlock;
    }
    int count = 0;
    while (count < kFastBlock && angle > 0.0F) {
        block.sweeps[count++] = angle;
        angle = NextAngle(angle);
    }
    for (int lane = count; lane < kFastBlock; ++lane) {
        block.sweeps[lane] = 0.0;
    }
    block.step = 0.0;
    return count;
}

WYRENO_WIDEST_VECTORS
bool ComputeFastBlock(const PointTerms& terms, FastBlock& block, int count)
{
    // A copy the compiler need not read again after each store into the block.
    const PointTerms local = terms;
    Bits anyDoubtful;
    if (block.step > 0.0) {
        if (block.steps.step != block.step || block.steps.spin != local.spin) {
            BuildStepTable(block.steps, block.step, local.spin);
        }
        anyDoubtful = ComputeSteppedBlock(local, block, count);
    } else {
        anyDoubtful = ComputeEachPoint(local, block, count);
    }
    return (anyDoubtful[0] | anyDoubtful[1] | anyDoubtful[2] | anyDoubtful[3]) != 0;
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
