// Tracing speed on a 1000 x 1000 client: nanoseconds per traced point, the
// fast way and the plain way, and how many points the fast way had to
// compute the plain way.
#include <benchmark/benchmark.h>

#include "curve/trace.h"

namespace {

void TraceWith(benchmark::State& state, curve::CurveSettings settings, curve::TracePath path)
{
    while (state.KeepRunning()) {
        // A fresh sum each pass, fed to DoNotOptimize below, keeps the compiler from dropping the
        // trace as unused work.
        long sum = 0;
        curve::TraceCurve(1000, 1000, settings, [&sum](int x, int y) { sum += x + y; }, path);
        benchmark::DoNotOptimize(sum);
    }
    // One more trace, outside the timed loop, gives the point counts that stand for every timed
    // iteration.
    curve::TraceCounts counts;
    curve::TraceCurve(1000, 1000, settings, [](int, int) {}, path, &counts);
    state.SetItemsProcessed(state.iterations() * counts.points);
    // kIsRate divides the traced points by the run's time and kInvert turns that over into time
    // per point: 100 iterations of 10000 points in 5 ms give 5 ns.
    state.counters["ns_per_point"] = benchmark::Counter(
        static_cast<double>(state.iterations() * counts.points),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["points"] = static_cast<double>(counts.points);
    state.counters["plain_points"] = static_cast<double>(counts.plainPoints);
}

constexpr curve::CurveSettings kInitial = {11, 7, 50, 0x00965AF0};
constexpr curve::CurveSettings kHeavy = {50, 49, 100, 0x00965AF0};

void BM_TraceInitial(benchmark::State& state) { TraceWith(state, kInitial, curve::TracePath::Fast); }
void BM_TraceHeavy(benchmark::State& state) { TraceWith(state, kHeavy, curve::TracePath::Fast); }
void BM_TraceInitialPlain(benchmark::State& state)
{
    TraceWith(state, kInitial, curve::TracePath::Plain);
}
void BM_TraceHeavyPlain(benchmark::State& state) { TraceWith(state, kHeavy, curve::TracePath::Plain); }

// Each pass traces a whole curve, so its time is reported in milliseconds; the per-point time is
// in the counter.
BENCHMARK(BM_TraceInitial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceInitialPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceHeavyPlain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
