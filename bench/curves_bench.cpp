// One sampling run into targets that only count what they receive: the cost of the curves and
// the loop themselves, without any storage.
#include "curves/curves.h"

#include <benchmark/benchmark.h>

#include <vector>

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

// The run's 629 abscissae, as the run makes them.
const std::vector<double>& RunAbscissae() {
    static const std::vector<double> xs = [] {
        InitRange();
        std::vector<double> v;
        for (double x = XMin; x <= XMax;
             x = static_cast<double>(static_cast<Extended>(x) + XStep)) {
            v.push_back(x);
        }
        return v;
    }();
    return xs;
}

// Both curves at every abscissa of a run, each computed on its own: Func(x), then Deriv(x).
void BM_FuncThenDerivOverRun(benchmark::State& state) {
    for (auto _ : state) {
        for (const double x : RunAbscissae()) {
            benchmark::DoNotOptimize(Func(x));
            benchmark::DoNotOptimize(Deriv(x));
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * 629);
}
BENCHMARK(BM_FuncThenDerivOverRun);

// The same values from CurvePoint, which computes what the two share once.
void BM_CurvePointOverRun(benchmark::State& state) {
    for (auto _ : state) {
        for (const double x : RunAbscissae()) {
            const CurvePoint point(x);
            benchmark::DoNotOptimize(point.Func());
            benchmark::DoNotOptimize(point.Deriv());
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * 629);
}
BENCHMARK(BM_CurvePointOverRun);

} // namespace
