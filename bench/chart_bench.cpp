// The chart's hot paths at the sizes a session reaches: a sampling run's 1,258 AddPoint calls, a
// full redraw, a redraw of the series layer alone and the drawing of the two lines alone, with the
// series already holding 629 x k points for k = 1, 100 and 1000 (the range argument).
#include "curves/curves.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/render/columncache.h"
#include "toolkit/chart/render/linerenderer.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/points/pointstore.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using toolkit::TChart;
using toolkit::TLineSeries;

// A form with the main window's chart, shown offscreen, its series holding `runs` sampling runs.
struct Scene {
    explicit Scene(int runs) {
        InitRange();
        form.resize(738, 475);
        chart = new TChart(&form);
        chart->setGeometry(24, 8, 689, 385);
        chart->BackWall()->Brush()->SetStyle(toolkit::TChartBrush::bsClear);
        chart->Title()->Text()->Add(QStringLiteral("Графики функции y=e^sin(2x)"));
        chart->Title()->Text()->Add(QStringLiteral("и ее производной"));
        function = new TLineSeries(chart);
        function->SetTitle(QStringLiteral("y=e^sin(2x)"));
        derivative = new TLineSeries(chart);
        derivative->SetTitle(QStringLiteral("y=2*cos(2x)*exp(sin(2x)"));
        derivative->SetSeriesColor(clBlue);
        for (int i = 0; i < runs; ++i) {
            SampleCurves(*function, *derivative);
        }
        form.show();
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    QWidget form;
    TChart* chart = nullptr;
    TLineSeries* function = nullptr;
    TLineSeries* derivative = nullptr;
};

// Rebuilds the scene whenever the runs added since it was built exceed a tenth of its size, so
// that every measured run sees close to 629 x k points already stored.
template <typename Run> void MeasureRuns(benchmark::State& state, Run run) {
    const int base = static_cast<int>(state.range(0));
    const int rebuildAfter = std::max(1, base / 10);
    std::unique_ptr<Scene> scene;
    int added = rebuildAfter;
    for (auto _ : state) {
        if (added == rebuildAfter) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>(base);
            added = 0;
            state.ResumeTiming();
        }
        run(*scene);
        ++added;
    }
    state.SetItemsProcessed(state.iterations() * 2 * 629);
}

// 1,258 AddPoint calls: what a press costs before anything is drawn.
void BM_AddPointRun(benchmark::State& state) {
    MeasureRuns(state, [](Scene& scene) { SampleCurves(*scene.function, *scene.derivative); });
}
BENCHMARK(BM_AddPointRun)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same run into two bare point stores: the floor AddPoint is measured against.
struct StoreTarget {
    toolkit::PointStore store;
    int AddPoint(double x, double y, std::string_view label, TColor colour) {
        return store.Add(x, y, label, colour);
    }
};

void BM_StoreOnlyRun(benchmark::State& state) {
    const int base = static_cast<int>(state.range(0));
    const int rebuildAfter = std::max(1, base / 10);
    InitRange();
    std::unique_ptr<StoreTarget> function;
    std::unique_ptr<StoreTarget> derivative;
    int added = rebuildAfter;
    for (auto _ : state) {
        if (added == rebuildAfter) {
            state.PauseTiming();
            function = std::make_unique<StoreTarget>();
            derivative = std::make_unique<StoreTarget>();
            for (int i = 0; i < base; ++i) {
                SampleCurves(*function, *derivative);
            }
            added = 0;
            state.ResumeTiming();
        }
        SampleCurves(*function, *derivative);
        ++added;
    }
    state.SetItemsProcessed(state.iterations() * 2 * 629);
}
BENCHMARK(BM_StoreOnlyRun)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A press as the user sees it: the run, then the event loop's redraw and repaint.
void BM_PressToPaint(benchmark::State& state) {
    MeasureRuns(state, [](Scene& scene) {
        SampleCurves(*scene.function, *scene.derivative);
        QCoreApplication::processEvents();
    });
}
BENCHMARK(BM_PressToPaint)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Everything redrawn: layout, axes, title, legend, both series, and the repaint.
void BM_FullRedraw(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.chart->replot(QCustomPlot::rpImmediateRefresh);
    }
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The series layer redrawn alone, and the repaint.
void BM_SeriesLayerRedraw(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.chart->SeriesLayer()->replot();
        scene.chart->repaint();
    }
}
BENCHMARK(BM_SeriesLayerRedraw)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A chart made and shown with empty series, to its first frame: what the chart adds to start-up.
void BM_FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto scene = std::make_unique<Scene>(0);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMicrosecond);

// The first press on a chart shown empty: the run, then the redraw that gives the axes their
// ranges, draws everything and sets the series up with a buffer of their own.
void BM_FirstRunToPaint(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(0);
        state.ResumeTiming();
        SampleCurves(*scene->function, *scene->derivative);
        QCoreApplication::processEvents();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRunToPaint)->Unit(benchmark::kMicrosecond);

// The two lines alone, drawn from kept columns as a redraw draws them, into an image of the chart's
// size clipped to the plot area, as the series layer's paint buffer is at a device pixel ratio of
// 1: no layout, no other layer, no repaint.
void BM_SeriesLinesDraw(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const QRect area = scene.chart->PlotArea();
    QImage buffer(scene.chart->size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    QPainter painter(&buffer);
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, false);
    toolkit::ColumnCache columns[2];
    TLineSeries* series[2] = {scene.function, scene.derivative};
    for (auto _ : state) {
        for (int s = 0; s < 2; ++s) {
            toolkit::LineRenderer renderer(series[s]->Points(), *scene.chart->xAxis,
                                           *scene.chart->yAxis, area, series[s]->SeriesColor(),
                                           scene.chart->palette());
            renderer.DrawCached(painter, columns[s]);
        }
    }
}
BENCHMARK(BM_SeriesLinesDraw)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The first press's lines: one sampling run's 629 points added to each of two empty stores, then
// each line drawn once, its columns taken afresh, as BM_SeriesLinesDraw draws them. Argument 0
// measures the drawing alone (the points are added outside the timing), 1 the adds as well.
void BM_SeriesLinesFirstDraw(benchmark::State& state) {
    const bool withAdds = state.range(0) == 1;
    Scene scene(0);
    scene.chart->xAxis->setRange(XMin, XMax);
    StoreTarget probe[2];
    SampleCurves(probe[0], probe[1]);
    scene.chart->yAxis->setRange(std::min(probe[0].store.MinY(), probe[1].store.MinY()),
                                 std::max(probe[0].store.MaxY(), probe[1].store.MaxY()));
    const QRect area = scene.chart->PlotArea();
    QImage buffer(scene.chart->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&buffer);
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const TColor colours[2] = {scene.function->SeriesColor(), scene.derivative->SeriesColor()};
    for (auto _ : state) {
        state.PauseTiming();
        buffer.fill(Qt::transparent);
        auto stores = std::make_unique<StoreTarget[]>(2);
        auto columns = std::make_unique<toolkit::ColumnCache[]>(2);
        if (!withAdds) {
            SampleCurves(stores[0], stores[1]);
        }
        state.ResumeTiming();
        if (withAdds) {
            SampleCurves(stores[0], stores[1]);
        }
        for (int s = 0; s < 2; ++s) {
            toolkit::LineRenderer renderer(stores[s].store, *scene.chart->xAxis,
                                           *scene.chart->yAxis, area, colours[s],
                                           scene.chart->palette());
            renderer.DrawCached(painter, columns[s]);
        }
        state.PauseTiming();
        stores.reset();
        columns.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * 629);
}
BENCHMARK(BM_SeriesLinesFirstDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// The widgets need an application object for as long as the benchmarks run; it goes before the
// program's static objects do.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
