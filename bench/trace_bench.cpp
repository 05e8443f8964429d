// Tracing speed on a 1000 x 1000 client: nanoseconds per traced point.
#include <benchmark/benchmark.h>

#include "curve/trace.h"

namespace {

void TraceWith(benchmark::State& state, curve::CurveSettings settings)
{
    while (state.KeepRunning()) {
        long sum = 0;
        curve::TraceCurve(1000, 1000, settings, [&sum](int x, int y) { sum += x + y; });
        benchmark::DoNotOptimize(sum);
    }
    long perTrace = 0;
    curve::TraceCurve(1000, 1000, settings, [&perTrace](int, int) { ++perTrace; });
    state.SetItemsProcessed(state.iterations() * perTrace);
    state.counters["ns_per_point"] = benchmark::Counter(
        static_cast<double>(state.iterations() * perTrace),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TraceInitial(benchmark::State& state) { TraceWith(state, {11, 7, 50, 0x00965AF0}); }
void BM_TraceHeavy(benchmark::State& state) { TraceWith(state, {50, 49, 100, 0x00965AF0}); }

BENCHMARK(BM_TraceInitial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceHeavy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
