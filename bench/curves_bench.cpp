// One sampling run into targets that only count what they receive: the cost of the curves and
// the loop themselves, without any storage.
#include "curves/curves.h"

#include <benchmark/benchmark.h>

namespace {

struct NoOpTarget {
    int count = 0;
    int AddPoint(double x, double y, std::string_view, TColor) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        return count++;
    }
};

void BM_SamplingRun(benchmark::State& state) {
    InitRange();
    for (auto _ : state) {
        NoOpTarget function;
        NoOpTarget derivative;
        SampleCurves(function, derivative);
        benchmark::DoNotOptimize(function.count + derivative.count);
    }
    state.SetItemsProcessed(state.iterations() * 2 * 629);
}
BENCHMARK(BM_SamplingRun);

void BM_Func(benchmark::State& state) {
    double x = 0.3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Func(x));
    }
}
BENCHMARK(BM_Func);

void BM_Deriv(benchmark::State& state) {
    double x = 0.3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Deriv(x));
    }
}
BENCHMARK(BM_Deriv);

} // namespace
