// The fast way to the traced points: the sines and cosines of a block of
// angles evaluated several at a time, each point's coordinates checked against
// the truncation that makes them pixels. A point whose coordinate could
// truncate to another pixel than the C library's sine and cosine give is
// marked, and the trace computes that one point the plain way.
#pragma once

#include <cstdint>

namespace curve {

// Points computed together; a multiple of every vector width used.
constexpr int kFastBlock = 64;

// Arguments at or above this make no fast points (the error bound in
// fast_trace.cpp holds below it). The pen angle reaches about 15,100.
constexpr double kFastArgumentLimit = 16384.0;

// The fast sine and cosine are within this of the true values (the bound is
// derived in fast_trace.cpp).
constexpr double kFastSineCosineError = 0x1p-48;

// What a point's coordinates depend on, besides its angle.
struct PointTerms {
    double centre;  // the scaled centre distance
    double pen;     // the scaled pen distance
    double spin;    // the pen's angular speed relative to the sweep
    int radius;
};

// Whether the fast points serve a trace that starts at this angle: every
// argument below the limit, the distances positive.
inline bool FastPathCovers(const PointTerms& terms, float startAngle)
{
    const double widestArgument =
        static_cast<double>(startAngle) * (terms.spin > 1.0 ? terms.spin : 1.0);
    return terms.spin > 0.0 && terms.centre > 0.0 && terms.pen > 0.0 &&
           widestArgument < kFastArgumentLimit;
}

// The sines and cosines of whole steps (0, 1, ... kFastBlock - 1 steps, of
// the sweep and of the pen angle), for a block whose sweeps fall by one
// constant step. Built for one step and spin and kept from block to block: a
// trace's step changes only where its angle crosses a power of two.
struct StepTable {
    double step;  // 0: not built yet
    double spin;
    alignas(64) double sweepSines[kFastBlock];
    alignas(64) double sweepCosines[kFastBlock];
    alignas(64) double penSines[kFastBlock];
    alignas(64) double penCosines[kFastBlock];
};

// One block of points: the sweep angles in, the pixels and the doubtful marks
// out. Lanes past the block's count are computed and ignored.
struct FastBlock {
    alignas(64) double sweeps[kFastBlock];
    // Sweep k is fl(sweeps[0] - k step) for every k; 0: not known to be.
    double step;
    alignas(64) int xs[kFastBlock];
    alignas(64) int ys[kFastBlock];
    alignas(64) std::int64_t doubtful[kFastBlock];  // non-zero: compute this point the plain way
    StepTable steps;
};

// Fills sweeps with the angles from angle on, each the one before it stepped
// by NextAngle, as long as they are positive and at most kFastBlock of them;
// returns how many and leaves angle at the one after them. The sweeps past
// the count are zero; step is set where they fall by one constant step.
int FillSweeps(FastBlock& block, float& angle);

// Fills xs, ys and doubtful for the first count sweeps (rounded up to the
// vector width; the caller keeps the sweeps past count finite); whether any
// of them is doubtful.
bool ComputeFastBlock(const PointTerms& terms, FastBlock& block, int count);

// The fast sine and cosine of count angles below kFastArgumentLimit, for the
// tests of their error bound (kFastSineCosineError).
void ComputeFastSinesCosines(const double* angles, double* sines, double* cosines, int count);

}  // namespace curve
