// The fast way to the traced points: the sines and cosines of a block of
// angles evaluated several at a time, each point's coordinates checked against
// the truncation that makes them pixels. A point whose coordinate could
// truncate to another pixel than the C library's sine and cosine give is
// marked, and the trace computes that one point the plain way.
#pragma once

namespace curve {

// Points computed together; a multiple of every vector width used.
constexpr int kFastBlock = 64;

// Arguments at or above this make no fast points (the error bound in
// fast_trace.cpp holds below it). The pen angle reaches about 15,100.
constexpr double kFastArgumentLimit = 16384.0;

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

// One block of points: the sweep angles in, the pixels and the doubtful marks
// out. Lanes past the block's count are computed and ignored.
struct FastBlock {
    alignas(64) double sweeps[kFastBlock];
    alignas(64) int xs[kFastBlock];
    alignas(64) int ys[kFastBlock];
    alignas(64) int doubtful[kFastBlock];  // non-zero: compute this point the plain way
};

// Fills xs, ys and doubtful for the first count sweeps (rounded up to the
// vector width; the caller keeps the sweeps past count finite).
void ComputeFastBlock(const PointTerms& terms, FastBlock& block, int count);

// The fast sine and cosine of count angles below kFastArgumentLimit, for the
// tests of their error bound.
void ComputeFastSinesCosines(const double* angles, double* sines, double* cosines, int count);

}  // namespace curve
