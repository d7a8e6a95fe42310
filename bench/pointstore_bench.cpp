// The point store under the program's pattern: every click adds one more sampling run of 629
// points, each landing right after the equal abscissae of the earlier runs; and the chart's
// per-pixel-column query.
#include "toolkit/points/pointstore.h"

#include "curves/curves.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using toolkit::PointStore;

// The abscissae and function values of one sampling run, as the program computes them.
struct SamplingRun {
    std::vector<double> xs;
    std::vector<double> ys;

    int AddPoint(double x, double y, std::string_view, TColor) {
        xs.push_back(x);
        ys.push_back(y);
        return static_cast<int>(xs.size()) - 1;
    }
};

// Both series of one press: the function's run and the derivative's.
const std::pair<SamplingRun, SamplingRun>& Runs() {
    static const std::pair<SamplingRun, SamplingRun> runs = [] {
        InitRange();
        std::pair<SamplingRun, SamplingRun> both;
        SampleCurves(both.first, both.second);
        return both;
    }();
    return runs;
}

const SamplingRun& Run() {
    return Runs().first;
}

void AddRun(PointStore& store) {
    const SamplingRun& run = Run();
    for (std::size_t i = 0; i < run.xs.size(); ++i) {
        benchmark::DoNotOptimize(store.Add(run.xs[i], run.ys[i], {}, clRed));
    }
}

PointStore StoreWithRuns(int runs) {
    PointStore store;
    for (int r = 0; r < runs; ++r) {
        AddRun(store);
    }
    return store;
}

// Resident memory of the process in bytes, from /proc/self/statm.
long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// What range(0) clicks cost in memory: both series filled run by run, interleaved as the
// program does; per point, as the stores count it and as growth of the process's resident set,
// over all clicks and from the second click on (without what the first one sets up once). The
// resident figures mean something only in a fresh process: run each size on its own
// (--benchmark_filter='BM_MemoryAfterClicks/1000$' and /10000$).
void BM_MemoryAfterClicks(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    struct Target {
        PointStore& store;
        int AddPoint(double x, double y, std::string_view label, TColor colour) {
            return store.Add(x, y, label, colour);
        }
    };
    for (auto _ : state) {
        const long start = ResidentBytes();
        InitRange();
        PointStore function;
        PointStore derivative;
        Target f{function};
        Target d{derivative};
        SampleCurves(f, d);
        const long afterFirst = ResidentBytes();
        const double firstPoints = function.Count() + derivative.Count();
        for (int r = 1; r < runs; ++r) {
            SampleCurves(f, d);
        }
        const long end = ResidentBytes();
        const double points = function.Count() + derivative.Count();
        state.counters["store_bytes_per_point"] =
            static_cast<double>(function.MemoryBytes() + derivative.MemoryBytes()) / points;
        state.counters["rss_bytes_per_point"] = static_cast<double>(end - start) / points;
        state.counters["rss_bytes_per_point_after_first"] =
            static_cast<double>(end - afterFirst) / (points - firstPoints);
    }
}
BENCHMARK(BM_MemoryAfterClicks)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One more run of 629 Adds into a store already holding range(0) runs: the program's press
// range(0) + 1. With no runs before, every point goes at the end (press 1); after that each lands
// right after its equal abscissae of the earlier runs. The store is rebuilt (untimed) whenever it
// has grown by a tenth, so the measured size stays near the nominal one.
void BM_AddRun(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    const int rebuildAfter = std::max(1, runs / 10);
    PointStore store = StoreWithRuns(runs);
    int added = 0;
    // The size of the store as the last timed run left it, before any rebuild.
    const auto note = [&] {
        state.counters["points"] = store.Count();
        state.counters["bytes_per_point"] =
            static_cast<double>(store.MemoryBytes()) / store.Count();
    };
    for (auto _ : state) {
        AddRun(store);
        if (++added == rebuildAfter) {
            state.PauseTiming();
            note();
            store = StoreWithRuns(runs);
            added = 0;
            state.ResumeTiming();
        }
    }
    if (added > 0) {
        note();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(Run().xs.size()));
}
BENCHMARK(BM_AddRun)->Arg(0)->Arg(1)->Arg(9)->Arg(100)->Arg(999)->Unit(benchmark::kMicrosecond);

// The program's press range(0) + 1 as the stores see it: one more run into each of the two series
// (the function's and the derivative's, 1,258 Adds in all), added in turn as the program samples
// them, into series already holding range(0) runs each. Rebuilt (untimed) as BM_AddRun does.
void BM_Press(benchmark::State& state) {
    const int presses = static_cast<int>(state.range(0));
    const int rebuildAfter = std::max(1, presses / 10);
    const auto& [f, d] = Runs();
    const auto press = [&](PointStore& function, PointStore& derivative) {
        for (std::size_t i = 0; i < f.xs.size(); ++i) {
            benchmark::DoNotOptimize(function.Add(f.xs[i], f.ys[i], {}, clRed));
            benchmark::DoNotOptimize(derivative.Add(d.xs[i], d.ys[i], {}, clBlue));
        }
    };
    PointStore function;
    PointStore derivative;
    const auto build = [&] {
        function = PointStore();
        derivative = PointStore();
        for (int r = 0; r < presses; ++r) {
            press(function, derivative);
        }
    };
    build();
    int added = 0;
    for (auto _ : state) {
        press(function, derivative);
        if (++added == rebuildAfter) {
            state.PauseTiming();
            build();
            added = 0;
            state.ResumeTiming();
        }
    }
    state.counters["points"] = function.Count() + derivative.Count();
}
BENCHMARK(BM_Press)->Arg(0)->Arg(1)->Arg(99)->Arg(999)->Arg(9999)->Unit(benchmark::kMicrosecond);

// The same 629 points in an order of no pattern, so that no Add follows from the one before:
// what an insertion costs when the store has to find every place from its root.
void BM_AddShuffledRun(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    const int rebuildAfter = std::max(1, runs / 10);
    std::vector<std::size_t> order(Run().xs.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i * 397 % order.size(); // 397 and 629 are coprime: each index once
    }
    PointStore store = StoreWithRuns(runs);
    int added = 0;
    for (auto _ : state) {
        for (const std::size_t i : order) {
            benchmark::DoNotOptimize(store.Add(Run().xs[i], Run().ys[i], {}, clRed));
        }
        if (++added == rebuildAfter) {
            state.PauseTiming();
            store = StoreWithRuns(runs);
            added = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(order.size()));
}
BENCHMARK(BM_AddShuffledRun)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Summarize over one pixel column's share of the points of a chart about 700 pixels wide, at
// successive columns.
void BM_SummarizeColumn(benchmark::State& state) {
    const PointStore store = StoreWithRuns(static_cast<int>(state.range(0)));
    const int width = std::max(1, store.Count() / 700);
    int first = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Summarize(first, first + width));
        first += width;
        if (first + width > store.Count()) {
            first = 0;
        }
    }
    state.counters["points_per_column"] = width;
}
BENCHMARK(BM_SummarizeColumn)->Arg(1)->Arg(100)->Arg(1000);

} // namespace
