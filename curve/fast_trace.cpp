// The fast points: sine and cosine by Cody-Waite reduction and minimax
// polynomials on four angles at once, written with the compiler's generic
// vectors so that one source serves SSE2, AVX2 and WebAssembly alike. Every
// operation is a correctly rounded double operation (no fused multiply-add,
// no reassociation), so each vector width computes the same bits.
//
// Error bound, for 0 <= x < kFastArgumentLimit = 2^14 (u = 2^-53):
//  1. n = nearest integer to x * 2/pi (n < 2^14; a rounding of the product
//     can only miss a tie by one, leaving |r| <= pi/4 + 2^-36).
//     kHalfPi1 and kHalfPi2 hold 33 bits each, so n * kHalfPi1 and
//     n * kHalfPi2 are exact; x - n * kHalfPi1 is exact too: both are
//     multiples of 2^-53 (of 2^-52 when x >= 1) and their difference is below
//     1. The two subtractions after it round results below 1, by at most u/2
//     each, and kHalfPi1 + kHalfPi2 + kHalfPi3 misses pi/2 by under 2^-120:
//     |r - (x - n pi/2)| <= 1.01 u. Since the derivatives of sine and cosine
//     are at most 1, that is also its share of the result's error.
//  2. The polynomials (as in fdlibm's kernels) approximate sin r within
//     2^-58 |r| and cos r within 2^-58 on |r| <= pi/4: 0.03 u.
//  3. Evaluating them: sin r = r + t with |t| <= |r|^3/6 < 0.081; t's
//     relative error stays below 8u, the final sum rounds by u/2: 1.15 u.
//     cos r = 1 - w with w = z/2 - z^2 q <= 0.31, z = r^2 rounded (0.31 u in
//     w), w's subtraction (u/4) and its terms (0.07 u), the final one (u/2):
//     1.13 u.
//  So the fast sine and cosine are within 2.2 u < 3u of the true values.
//  The C library's are within 1 ulp (glibc documents 1 ulp on x86-64; musl,
//  emscripten's, is fdlibm's, under 1 ulp): 2u for values up to 1. So the
//  two paths' sines and cosines differ by at most E = 5u.
//
// Carried through a coordinate, v = c a + p b (or c a - p b) with c, p > 0 and
// |a|, |b| <= 1 + 3u: the factors differ by c E + p E; each path rounds its
// two products (together at most (c + p) u) and its sum ((c + p) u), so the
// two paths' v differ by at most (c + p)(5u + 4u) = 9u (c + p). The margin
// m = 16u (c + p) = 2^-49 (c + p) covers that and the rounding of v - m and
// v + m themselves (u (c + p) each). Where trunc(v - m) = trunc(v + m),
// truncation is constant on the whole interval, which holds the library
// path's v: the pixel is the one it gives. Elsewhere the point is doubtful.
#include "curve/fast_trace.h"

#include <cstdint>
#include <cstring>

namespace curve {
namespace {

constexpr int kLanes = 4;
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Bits = std::int64_t __attribute__((vector_size(kLanes * sizeof(std::int64_t))));
using Ints = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts: 33 bits, the next 33 bits, and the rest.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// Adding 1.5 * 2^52 rounds to an integer, which the low bits then hold.
constexpr double kRoundingShift = 0x1.8p52;
// Minimax coefficients: sin r = r + r^3 (S1 + r^2 S2 + ...),
// cos r = 1 - r^2/2 + r^4 (C1 + r^2 C2 + ...).
constexpr double kS1 = -1.66666666666666324348e-01;
constexpr double kS2 = 8.33333333332248946124e-03;
constexpr double kS3 = -1.98412698298579493134e-04;
constexpr double kS4 = 2.75573137070700676789e-06;
constexpr double kS5 = -2.50507602534068634195e-08;
constexpr double kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02;
constexpr double kC2 = -1.38888888888741095749e-03;
constexpr double kC3 = 2.48015872894767294178e-05;
constexpr double kC4 = -2.75573143513906633035e-07;
constexpr double kC5 = 2.08757232129817482790e-09;
constexpr double kC6 = -1.13596475577881948265e-11;
// The margin per unit of c + p (see above): 2^-49.
constexpr double kMarginPerUnit = 0x1p-49;

template <class To, class From>
To BitCast(const From& from)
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

inline SineCosine SinCos(Doubles x)
{
    const Doubles shifted = x * kTwoOverPi + kRoundingShift;
    const Doubles n = shifted - kRoundingShift;
    const Bits quadrant = BitCast<Bits>(shifted) & 3;
    const Doubles r = ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
    const Doubles z = r * r;
    const Doubles sinR = r + r * z * (kS1 + z * (kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)))));
    const Doubles cosQ = z * z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
    const Doubles cosR = 1.0 - (0.5 * z - cosQ);
    // Quadrant q: sin x = sin r, cos r, -sin r, -cos r; cos x = cos r, -sin r, -cos r, sin r.
    const Bits swap = (quadrant & 1) != 0;
    const Bits sinBits = (swap & BitCast<Bits>(cosR)) | (~swap & BitCast<Bits>(sinR));
    const Bits cosBits = (swap & BitCast<Bits>(sinR)) | (~swap & BitCast<Bits>(cosR));
    const Bits sinSign = (quadrant & 2) << 62;
    const Bits cosSign = ((quadrant + 1) & 2) << 62;
    return {BitCast<Doubles>(sinBits ^ sinSign), BitCast<Doubles>(cosBits ^ cosSign)};
}

template <class Vector, class Element>
Vector Load(const Element* from)
{
    Vector vector;
    std::memcpy(&vector, from, sizeof vector);
    return vector;
}

template <class Vector, class Element>
void Store(Element* to, const Vector& vector)
{
    std::memcpy(to, &vector, sizeof vector);
}

}  // namespace

#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
// SSE2 on every x86-64; AVX2's wider registers where the processor has them,
// chosen once when the program is loaded.
#define WYRENO_WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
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
