// The chart's tick label painter against QCustomPlot's own: the same label measures, the same
// margins and the same pixels on screen and in every exported picture, at screen pixel ratios 1,
// 1.5 and 2 and with the system's fonts or DejaVu alone. Each case starts its own Qt application
// with that environment, in a child process, and compares two charts made alike: one with the
// chart's painters, one with QCustomPlot's stock painter put back on its four axes.
#include "curves/curves.h"
#include "support/fontconfig.h"
#include "support/named.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/render/ticklabelpainter.h"
#include "toolkit/chart/settings/chartfont.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/chart/tlineseries.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_named::PrintTo;

using toolkit::ChartExport;
using toolkit::clTeeColor;
using toolkit::TChart;
using toolkit::TickLabelPainter;
using toolkit::TLineSeries;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu";

// Set in main() before the tests run. The forked child inherits it and passes it to Qt as argv[0].
char* g_programPath = nullptr;

struct Environment {
    const char* name;
    const char* scaleFactor;  // QT_SCALE_FACTOR
    bool dejaVuOnly;          // a fontconfig that offers DejaVu alone
    bool rightToLeft = false; // the application's layout direction
};

// Both suites below run in each of these environments, so an entry added here multiplies the whole
// test.
constexpr Environment kEnvironments[] = {
    {"ratio_1", "1", false},           {"ratio_1_5", "1.5", false},
    {"ratio_2", "2", false},           {"dejavu_ratio_1", "1", true},
    {"dejavu_ratio_1_5", "1.5", true}, {"right_to_left", "1", false, true},
};

// Problems found by a check, one a line; none when it passed.
using Problems = std::ostringstream;

// Runs in the child: sets up the environment, starts Qt, runs `check` and exits with 0 when it
// found no problem (printing them otherwise).
[[noreturn]] void RunChecked(const Environment& environment,
                             const std::function<void(Problems&)>& check) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        // Exit code 3 marks a failed preparation and 1 a difference found. The parent accepts 0
        // alone, so both fail the test.
        std::exit(3);
    }
    // Qt reads these variables as it starts, so they must be set before the application object is
    // made. The parent's environment stays as it was, since this is the child's own copy.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", environment.scaleFactor);
    // Settings are looked up in a directory that starts out empty, so the user's own desktop
    // configuration cannot change the fonts.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // This too comes before Qt starts, as the font database is filled from fontconfig.
    if (environment.dejaVuOnly &&
        !testing_fontconfig::UseOnlyFontsIn(dir.path(), QString::fromLatin1(kDejaVu))) {
        std::exit(3);
    }
    int argc = 1;
    char* argv[] = {g_programPath, nullptr};
    Problems problems;
    {
        // The inner block destroys the application, and with it all that the check built on it,
        // before the process exits.
        QApplication app(argc, argv);
        if (environment.rightToLeft) {
            QApplication::setLayoutDirection(Qt::RightToLeft);
        }
        // Makes sure that the environment took effect. If the ratio stayed at 1, both charts would
        // still agree and the case would pass without testing its ratio. The ratios used are exact
        // in binary, so comparing for equality works.
        if (app.devicePixelRatio() != QByteArray(environment.scaleFactor).toDouble()) {
            problems << "the screen's pixel ratio is " << app.devicePixelRatio() << "\n";
        }
        // For the same reason the restricted fontconfig is checked: a Liberation family still on
        // offer means that the system's fonts are in use.
        if (environment.dejaVuOnly &&
            !QFontDatabase::families().filter(QStringLiteral("Liberation")).isEmpty()) {
            problems << "the fontconfig offers Liberation fonts\n";
        }
        check(problems);
    }
    const std::string text = problems.str();
    // The text goes to stderr, which the parent collects and shows when the exit code is wrong.
    std::fputs(text.c_str(), stderr);
    std::exit(text.empty() ? 0 : 1);
}

void ExpectInChild(const Environment& environment, const std::function<void(Problems&)>& check) {
    // Decided in the parent, because a child that exits early could report a failure but not a
    // skip. QDir works here without an application object.
    if (environment.dejaVuOnly && !QDir(QString::fromLatin1(kDejaVu)).exists()) {
        GTEST_SKIP() << kDejaVu << " is not installed";
    }
    // The empty pattern matches any output, so the exit code alone decides.
    EXPECT_EXIT(RunChecked(environment, check), testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------
// One label's measures, QCustomPlot's and the painter's.

class StockProbe : public QCPAxisPainterPrivate {
public:
    using QCPAxisPainterPrivate::drawTickLabel;
    using QCPAxisPainterPrivate::generateLabelParameterHash;
    using QCPAxisPainterPrivate::getTickLabelData;
    using QCPAxisPainterPrivate::QCPAxisPainterPrivate;
    using QCPAxisPainterPrivate::TickLabelData;
};

// The using declarations make the protected functions public, so a test can call one step of the
// painter without drawing an axis. The label data has the same type in both probes, which lets
// CompareData take either.
class OurProbe : public TickLabelPainter {
public:
    using TickLabelPainter::drawTickLabel;
    using TickLabelPainter::generateLabelParameterHash;
    using TickLabelPainter::getTickLabelData;
    using TickLabelPainter::TickLabelPainter;
};

std::string Describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Goes through all the fields and reports each difference, so that one run shows whether a single
// rectangle is off or the whole layout.
void CompareData(const StockProbe::TickLabelData& ours, const StockProbe::TickLabelData& stock,
                 const std::string& what, Problems& problems) {
    const auto differs = [&](const char* field, const std::string& a, const std::string& b) {
        problems << what << ": " << field << " " << a << " (stock " << b << ")\n";
    };
    if (ours.basePart != stock.basePart || ours.expPart != stock.expPart ||
        ours.suffixPart != stock.suffixPart) {
        differs("parts", (ours.basePart + '|' + ours.expPart + '|' + ours.suffixPart).toStdString(),
                (stock.basePart + '|' + stock.expPart + '|' + stock.suffixPart).toStdString());
    }
    const std::pair<const char*, std::pair<QRect, QRect>> bounds[] = {
        {"baseBounds", {ours.baseBounds, stock.baseBounds}},
        {"expBounds", {ours.expBounds, stock.expBounds}},
        {"suffixBounds", {ours.suffixBounds, stock.suffixBounds}},
        {"totalBounds", {ours.totalBounds, stock.totalBounds}},
        {"rotatedTotalBounds", {ours.rotatedTotalBounds, stock.rotatedTotalBounds}},
    };
    for (const auto& [field, pair] : bounds) {
        if (pair.first != pair.second) {
            differs(field, Describe(pair.first), Describe(pair.second));
        }
    }
    // The exponent's font is compared even for labels without an exponent.
    if (ours.baseFont != stock.baseFont || ours.expFont != stock.expFont) {
        differs("fonts", (ours.baseFont.toString() + " / " + ours.expFont.toString()).toStdString(),
                (stock.baseFont.toString() + " / " + stock.expFont.toString()).toStdString());
    }
}

// The chart's tick label font.
QFont TickFont() {
    // Made anew on each call, so it is called only inside a check, once the application exists.
    toolkit::TFont font(nullptr);
    toolkit::UseDefaultChartFont(font);
    return font.ToQFont();
}

// Label texts of every kind an axis shows, the plain ones the painter lays out and the others it
// leaves to QCustomPlot, in fonts of pixel and of point sizes.
void CheckLabelMeasures(Problems& problems) {
    // The painters need a plot to belong to; it is never shown.
    QCustomPlot plot;
    QFont bold = TickFont();
    bold.setPixelSize(16);
    bold.setBold(true);
    QFont spaced = TickFont();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    // Each of these takes another path through font metrics: a pixel size, a point size, bold,
    // extra letter spacing and a fixed-width family.
    const QFont fonts[] = {TickFont(), QFont(QStringLiteral("Liberation Serif"), 9), bold, spaced,
                           QFont(QStringLiteral("DejaVu Sans Mono"), 13)};
    // Digits with a sign, a decimal point or a decimal comma, the last one with the Unicode minus
    // instead of the hyphen. These are the labels the painter lays out and keeps.
    const std::vector<QString> plain = {"0",      "-1",       "-2.5",    "3.1415926535",
                                        "-0.001", "123456.5", "1000000", "11",
                                        "-11.11", "1,5",      "+7",      QStringLiteral("\u22122")};
    // An exponent, an empty text, letters, a line break and a space each make a label that is not
    // plain.
    const std::vector<QString> others = {"2.5e-7", "-1e32", "", "x = 1", "1\n2", "1 000"};
    std::vector<QString> texts = plain;
    texts.insert(texts.end(), others.cbegin(), others.cend());
    for (const QFont& font : fonts) {
        // New painters for each font, so the kept texts counted below start from none.
        StockProbe stock(&plot);
        OurProbe ours(&plot);
        stock.tickLabelFont = font;
        ours.tickLabelFont = font;
        for (const QString& text : texts) {
            // Twice: the second time from what the painter kept.
            for (int round = 0; round < 2; ++round) {
                CompareData(ours.getTickLabelData(font, text), stock.getTickLabelData(font, text),
                            "\"" + text.toStdString() + "\" in " + font.toString().toStdString(),
                            problems);
            }
        }
        // Twelve plain texts must leave twelve entries. More would mean that a text was stored
        // twice or that one of the other six was kept; fewer would mean that the second round did
        // not come from the store.
        if (ours.KeptTexts() != plain.size()) {
            problems << "kept " << ours.KeptTexts() << " texts of " << plain.size() << " in "
                     << font.toString().toStdString() << "\n";
        }
    }
}

// The hash QCustomPlot drops its label pictures by, after each change of a label parameter.
void CheckParameterHash(Problems& problems) {
    QCustomPlot plot;
    StockProbe stock(&plot);
    OurProbe ours(&plot);
    // The changes add up: each is applied to the painters as the earlier ones left them. The equal
    // font is a newly built object with the same properties, and the pixel ratio belongs to the
    // plot both painters share, so setting it twice does no harm.
    const std::pair<const char*, std::function<void(QCPAxisPainterPrivate&)>> changes[] = {
        {"as made",
         [](QCPAxisPainterPrivate&) {
         }},
        {"font",
         [](QCPAxisPainterPrivate& p) {
             p.tickLabelFont = QFont("DejaVu Sans", 14);
         }},
        {"equal font",
         [](QCPAxisPainterPrivate& p) {
             p.tickLabelFont = QFont("DejaVu Sans", 14);
         }},
        {"font size",
         [](QCPAxisPainterPrivate& p) {
             p.tickLabelFont.setPointSize(15);
         }},
        {"colour",
         [](QCPAxisPainterPrivate& p) {
             p.tickLabelColor = Qt::red;
         }},
        {"alpha",
         [](QCPAxisPainterPrivate& p) {
             p.tickLabelColor.setAlpha(100);
         }},
        {"rotation",
         [](QCPAxisPainterPrivate& p) {
             p.tickLabelRotation = 30;
         }},
        {"side",
         [](QCPAxisPainterPrivate& p) {
             p.tickLabelSide = QCPAxis::lsInside;
         }},
        {"exponent",
         [](QCPAxisPainterPrivate& p) {
             p.substituteExponent = false;
         }},
        {"cross",
         [](QCPAxisPainterPrivate& p) {
             p.numberMultiplyCross = true;
         }},
        {"pixel ratio",
         [&plot](QCPAxisPainterPrivate&) {
             plot.setBufferDevicePixelRatio(1.75);
         }},
    };
    for (const auto& [name, change] : changes) {
        change(stock);
        change(ours);
        // Compared with QCustomPlot's hash after each step, not with the painter's previous one. A
        // part of the hash that was kept and not renewed shows at the very change that made it
        // stale.
        if (ours.generateLabelParameterHash() != stock.generateLabelParameterHash()) {
            problems << "after the " << name << " change the hash is "
                     << ours.generateLabelParameterHash().toStdString() << ", not "
                     << stock.generateLabelParameterHash().toStdString() << "\n";
        }
    }
}

// Declared early for the two drawing checks here; the definition is further down with the chart
// comparisons.
void CompareImages(const QImage& ours, const QImage& stock, const std::string& what,
                   Problems& problems);

// Labels measured for the screen and drawn on devices of other resolutions, where a font of
// point size takes another pixel size than the one the label was laid out in.
void CheckLabelDrawing(Problems& problems) {
    QCustomPlot plot;
    const QFont fonts[] = {TickFont(), QFont(QStringLiteral("Liberation Serif"), 9)};
    const QString texts[] = {"-2.5", "0", "123456.5", "-0.001"};
    for (const QFont& font : fonts) {
        StockProbe stock(&plot);
        OurProbe ours(&plot);
        stock.tickLabelFont = font;
        ours.tickLabelFont = font;
        // A font of 9 points is 12 pixels high at 96 dpi, 24 at 192 and 9 at 72, while its label
        // is laid out once for the screen.
        for (const int dpi : {96, 192, 72}) {
            for (const QString& text : texts) {
                // The image and its set-up are shared, and the caller passes in the drawing,
                // because the two probes are unrelated classes beyond their common base.
                const auto draw = [&](const StockProbe::TickLabelData& data,
                                      const auto& painterOf) {
                    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::transparent);
                    // QImage counts dots per metre and an inch is 0.0254 m, so 96 dpi becomes 3780
                    // after rounding.
                    image.setDotsPerMeterX(qRound(dpi / 0.0254));
                    image.setDotsPerMeterY(qRound(dpi / 0.0254));
                    QCPPainter painter(&image);
                    painter.setPen(QPen(Qt::black));
                    painterOf(&painter, data);
                    return image;
                };
                const QImage drawn =
                    draw(ours.getTickLabelData(font, text), [&](QCPPainter* p, const auto& d) {
                        // The fractional position makes rounding to whole pixels part of what is
                        // compared.
                        ours.drawTickLabel(p, 3.5, 2.25, d);
                    });
                const QImage expected =
                    draw(stock.getTickLabelData(font, text), [&](QCPPainter* p, const auto& d) {
                        stock.drawTickLabel(p, 3.5, 2.25, d);
                    });
                CompareImages(drawn, expected,
                              "\"" + text.toStdString() + "\" in " + font.toString().toStdString() +
                                  " at " + std::to_string(dpi) + " dpi",
                              problems);
            }
        }
    }
}

// A plot set up through its axes before the painter takes over, with labels of every kind: rotated
// and scientific ones, inside the axis rect, with an axis label. Drawn by the same plot with
// QCustomPlot's painter as made, on screen (where QCustomPlot keeps label pictures) and as a
// picture (where it does not).
void CheckInstalledOnAPlot(Problems& problems) {
    // Builds the same plot twice, the flag being the only difference.
    const auto make = [](bool install) {
        auto plot = std::make_unique<QCustomPlot>();
        plot->resize(420, 300);
        plot->xAxis->setTickLabelRotation(30);
        plot->xAxis->setTickLabelPadding(7);
        plot->xAxis->setOffset(3);
        plot->xAxis->setTickLength(2, 6);
        plot->xAxis->setSubTickLength(1, 3);
        plot->xAxis->setLabel(QStringLiteral("x axis"));
        plot->xAxis->setLabelPadding(9);
        plot->xAxis->setUpperEnding(QCPLineEnding::esSpikeArrow);
        plot->yAxis->setTickLabelSide(QCPAxis::lsInside);
        plot->yAxis->setNumberFormat(QStringLiteral("gbc"));
        plot->yAxis2->setVisible(true);
        plot->yAxis2->setNumberFormat(QStringLiteral("e"));
        plot->xAxis2->setVisible(true);
        plot->xAxis2->setLowerEnding(QCPLineEnding::esDisc);
        plot->addGraph()->setData({-3.25, 0.5, 2.75}, {-2e-7, 1.5e-6, 4e-7});
        plot->rescaleAxes();
        // The right axis has no graph to fit, so it gets its range by hand after the rescaling.
        plot->yAxis2->setRange(-1.5, 2.5);
        if (install) {
            // Installed last, so that the painter has to take over each setting made above. One it
            // dropped would show in the pixels or in the margins.
            for (QCPAxis* axis : plot->axisRect()->axes()) {
                TickLabelPainter::Install(*axis);
            }
        }
        return plot;
    };
    const std::unique_ptr<QCustomPlot> ours = make(true);
    const std::unique_ptr<QCustomPlot> stock = make(false);
    // Without this check a failed installation would compare QCustomPlot with itself and pass.
    if (TickLabelPainter::Of(*ours->xAxis) == nullptr) {
        problems << "no label painter installed\n";
        return;
    }
    // The first round fills the stores of label layouts and pictures, and the second draws from
    // them.
    for (int round = 0; round < 2; ++round) {
        ours->replot();
        stock->replot();
        CompareImages(ours->grab().toImage(), stock->grab().toImage(), "the plot", problems);
    }
    // At a ratio of 1.5 the picture has 630 by 450 pixels.
    CompareImages(ours->toPixmap(420, 300, 1.5).toImage(), stock->toPixmap(420, 300, 1.5).toImage(),
                  "the plot's picture", problems);
    if (ours->axisRect()->margins() != stock->axisRect()->margins()) {
        problems << "the plot's margins differ\n";
    }
}

class LabelMeasures : public testing::TestWithParam<Environment> {};

TEST_P(LabelMeasures, AreQCustomPlotsForEveryKindOfLabel) {
    ExpectInChild(GetParam(), CheckLabelMeasures);
}

TEST_P(LabelMeasures, DrawAsQCustomPlotOnDevicesOfEveryResolution) {
    ExpectInChild(GetParam(), CheckLabelDrawing);
}

TEST_P(LabelMeasures, TakeOverAPlotsAxesAsTheyAreSetUp) {
    ExpectInChild(GetParam(), CheckInstalledOnAPlot);
}

TEST_P(LabelMeasures, TheParameterHashFollowsEveryChange) {
    ExpectInChild(GetParam(), CheckParameterHash);
}

// Four tests in six environments, each in a process of its own.
INSTANTIATE_TEST_SUITE_P(Environments, LabelMeasures, testing::ValuesIn(kEnvironments),
                         testing_named::CaseName());

// ---------------------------------------------------------------------------------------------
// Whole charts, the painter's against QCustomPlot's.

// A chart placed as the main form places it, with two titled series.
struct Placed {
    // With the flag set, each of the four axes gets the stock painter back right after the chart
    // is made, before any data or font is set. Everything that follows is then the same for both
    // charts.
    explicit Placed(bool stockPainters)
        : panel(std::make_unique<QWidget>()) {
        panel->resize(738, 475);
        chart = new TChart(panel.get());
        chart->setGeometry(24, 8, 689, 385);
        series1 = new TLineSeries(chart);
        series2 = new TLineSeries(chart);
        series1->SetTitle(QStringLiteral("y=e^sin(2x)"));
        series1->SetSeriesColor(clRed);
        series2->SetTitle(QStringLiteral("y=2*cos(2x)*exp(sin(2x)"));
        series2->SetSeriesColor(clBlue);
        if (stockPainters) {
            for (QCPAxis* axis : {chart->xAxis, chart->yAxis, chart->xAxis2, chart->yAxis2}) {
                // On an axis given this painter, TickLabelPainter::Of() returns null, which
                // CheckChart uses to tell the two charts apart.
                TickLabelPainter::Install(*axis, std::make_unique<QCPAxisPainterPrivate>(chart));
            }
        }
    }

    QImage Render() {
        // Showing and processing events lets pending layout and queued replots happen before the
        // picture is taken. On a second call the panel is already visible and just the queued
        // replot is left.
        panel->show();
        QCoreApplication::processEvents();
        return chart->grab().toImage();
    }

    // The panel owns the chart as its child widget, so the plain pointers below are valid as long
    // as this object lives.
    std::unique_ptr<QWidget> panel;
    TChart* chart = nullptr;
    TLineSeries* series1 = nullptr;
    TLineSeries* series2 = nullptr;
};

struct ChartCase {
    const char* name;
    std::function<void(Placed&)> setUp;
    // An empty function means no second drawing.
    std::function<void(Placed&)> change; // after the first drawing, if any
};

void Curves(Placed& p) {
    InitRange();
    SampleCurves(*p.series1, *p.series2);
}

void Line(Placed& p, double x0, double y0, double x1, double y1) {
    p.series1->AddPoint(x0, y0, "", clTeeColor);
    p.series1->AddPoint(x1, y1, "", clTeeColor);
    // This point lies at a corner of the range the first series already spans, so it does not
    // change the automatic axes.
    p.series2->AddPoint(x0, y1, "", clTeeColor);
}

void Zoom(Placed& p, QCPRange x, QCPRange y) {
    Curves(p);
    // Fixed before the ranges are set; automatic axes would go back to the extremes of the data.
    p.chart->SetAutomaticAxes(false);
    p.chart->xAxis->setRange(x);
    p.chart->yAxis->setRange(y);
    p.chart->QueueReplot();
}

void SetTickFont(Placed& p, const QFont& font) {
    p.chart->xAxis->setTickLabelFont(font);
    p.chart->yAxis->setTickLabelFont(font);
    p.chart->QueueReplot();
}

QFont LargerTickFont() {
    QFont font = TickFont();
    font.setPixelSize(17);
    font.setBold(true);
    return font;
}

// A font of point size, which QCustomPlot measures a twentieth of a point larger.
QFont PointSizeFont() {
    return QFont(QStringLiteral("Liberation Serif"), 10);
}

// The cases without a change test the first layout, and the others test that what was kept is
// dropped in time. The scientific case spans -3e-7 to 2e32 to get labels with exponents, which the
// painter leaves to QCustomPlot.
const ChartCase kChartCases[] = {
    {"one_press", Curves, {}},
    {"negative_decimals", [](Placed& p) { Line(p, -0.0123, -0.875, -0.0041, -0.0625); }, {}},
    {"long_labels", [](Placed& p) { Line(p, 123456.5, -2345678, 123458.25, -1234567); }, {}},
    {"scientific", [](Placed& p) { Line(p, 0, -3e-7, 5e-7, 2e32); }, {}},
    {"zoomed", [](Placed& p) { Zoom(p, QCPRange(-0.0011, 0.0017), QCPRange(0.99, 1.0125)); }, {}},
    // More labels on the y axis than QCustomPlot keeps pictures of.
    {"tall_chart",
     [](Placed& p) {
         p.panel->resize(738, 1300);
         p.chart->setGeometry(24, 8, 689, 1250);
         Curves(p);
     },
     {}},
    {"point_size_font",
     [](Placed& p) {
         Curves(p);
         SetTickFont(p, PointSizeFont());
     },
     {}},
    // What was kept for the first font must not serve the second.
    {"font_changed", Curves,
     [](Placed& p) {
         SetTickFont(p, LargerTickFont());
     }},
    {"point_size_changed",
     [](Placed& p) {
         Curves(p);
         SetTickFont(p, PointSizeFont());
     },
     [](Placed& p) {
         QFont font = PointSizeFont();
         // Only the size differs from the font already in use, 12.5 points after 10, so telling
         // fonts apart by family would not be enough.
         font.setPointSizeF(12.5);
         SetTickFont(p, font);
     }},
    {"colour_changed", Curves,
     [](Placed& p) {
         // The laid-out text stays right when the colour changes, but a label picture drawn in the
         // old colour does not.
         p.chart->xAxis->setTickLabelColor(Qt::darkGreen);
         p.chart->QueueReplot();
     }},
    {"panned", Curves,
     [](Placed& p) {
         p.chart->SetAutomaticAxes(false);
         // Shifting the range brings new labels in beside ones already kept.
         p.chart->xAxis->moveRange(0.37);
         p.chart->yAxis->moveRange(-1.1);
         p.chart->QueueReplot();
     }},
};

QString LabelsOf(const QCPAxis& axis) {
    return QStringList(axis.tickVectorLabels().cbegin(), axis.tickVectorLabels().cend())
        .join(QLatin1Char(' '));
}

void CompareImages(const QImage& ours, const QImage& stock, const std::string& what,
                   Problems& problems) {
    // Must come first, because the loops below use one image's size to read pixels from both.
    if (ours.size() != stock.size() || ours.devicePixelRatio() != stock.devicePixelRatio()) {
        problems << what << ": " << ours.width() << "x" << ours.height() << " at "
                 << ours.devicePixelRatio() << ", stock " << stock.width() << "x" << stock.height()
                 << " at " << stock.devicePixelRatio() << "\n";
        return;
    }
    // Alpha included: labels are drawn into transparent pictures first.
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = stock.convertToFormat(QImage::Format_ARGB32);
    // Pixels must match exactly; a single one that differs is a problem.
    int different = 0;
    int inked = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            different += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            // Counts the pixels of the stock image that differ from its top left one. A count of
            // zero means an empty picture, for which agreement would prove nothing.
            inked += b.pixel(x, y) != b.pixel(0, 0) ? 1 : 0;
        }
    }
    if (different != 0) {
        problems << what << ": " << different << " pixels differ\n";
    }
    if (inked == 0) {
        problems << what << ": nothing drawn\n";
    }
}

// Each plain label on the axes is kept laid out by the axis' painter, in the axis' font.
void CheckKept(const TChart& chart, const std::string& when, Problems& problems) {
    // Needs a chart with the painter installed on both axes, since the pointer is used unchecked.
    // CheckChart returns before this when it is missing.
    for (const QCPAxis* axis : {chart.xAxis, chart.yAxis}) {
        const TickLabelPainter& painter = *TickLabelPainter::Of(*axis);
        if (painter.KeptFont() != axis->tickLabelFont()) {
            problems << when << ": labels kept in " << painter.KeptFont().toString().toStdString()
                     << ", not in " << axis->tickLabelFont().toString().toStdString() << "\n";
        }
        for (const QString& label : axis->tickVectorLabels()) {
            // A label with an e has an exponent, which the painter does not keep.
            if (!label.contains(QLatin1Char('e')) && !painter.Keeps(label)) {
                problems << when << ": \"" << label.toStdString() << "\" is not kept\n";
            }
        }
    }
}

void CompareLayout(const TChart& ours, const TChart& stock, const std::string& when,
                   Problems& problems) {
    const QMargins a = ours.axisRect()->margins();
    const QMargins b = stock.axisRect()->margins();
    // All four margins are compared, though the message gives just the left and the bottom one,
    // where the labels are.
    if (a != b || ours.PlotArea() != stock.PlotArea()) {
        problems << when << ": margins " << a.left() << "," << a.bottom() << " plot area "
                 << Describe(ours.PlotArea()) << ", stock " << b.left() << "," << b.bottom() << " "
                 << Describe(stock.PlotArea()) << "\n";
    }
    for (const auto& [ourAxis, stockAxis] :
         {std::pair{ours.xAxis, stock.xAxis}, std::pair{ours.yAxis, stock.yAxis}}) {
        // Two empty lists would be equal, so an axis without labels counts as a problem too.
        if (LabelsOf(*ourAxis) != LabelsOf(*stockAxis) || ourAxis->tickVectorLabels().isEmpty()) {
            problems << when << ": labels \"" << LabelsOf(*ourAxis).toStdString() << "\", stock \""
                     << LabelsOf(*stockAxis).toStdString() << "\"\n";
        }
    }
}

// The vector files hold the labels as text, and the same text as QCustomPlot's.
void CompareSvg(TChart& ours, TChart& stock, Problems& problems) {
    const QString svg = QString::fromUtf8(ChartExport(ours).Encode(ChartExport::Format::Svg));
    const QString stockSvg = QString::fromUtf8(ChartExport(stock).Encode(ChartExport::Format::Svg));
    // The whole files are compared, so positions and fonts must agree as well as the texts.
    if (svg != stockSvg) {
        problems << "the SVG files differ\n";
    }
    // Text turned into pixels would be embedded as an image element.
    if (svg.contains(QStringLiteral("<image"))) {
        problems << "the SVG file holds an image\n";
    }
    for (const QString& label : ours.yAxis->tickVectorLabels()) {
        // The pattern requires the label to fill the element, so "1" does not match inside "10".
        // Escaping keeps the decimal point from standing for any character.
        const QRegularExpression text(QStringLiteral("<text[^>]*>\\s*") +
                                      QRegularExpression::escape(label) +
                                      QStringLiteral("\\s*</text>"));
        if (!label.contains(QLatin1Char('e')) && !svg.contains(text)) {
            problems << "the SVG file has no text \"" << label.toStdString() << "\"\n";
        }
    }
}

// The chart drawn by QCustomPlot's toPainter() into an image of twice the screen's resolution,
// where fonts of point sizes take other pixel sizes than on the screen.
QImage AtTwiceTheResolution(TChart& chart) {
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // On a screen of 96 dpi this is 7559 dots per metre. The image keeps the chart's size in
    // pixels and only its density doubles, so a font of 10 points takes about 26.7 pixels instead
    // of 13.3.
    const int dotsPerMetre = qRound(2 * chart.logicalDpiY() / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QCPPainter painter(&image);
    chart.toPainter(&painter, chart.width(), chart.height());
    return image;
}

void CompareExports(TChart& ours, TChart& stock, Problems& problems) {
    CompareImages(AtTwiceTheResolution(ours), AtTwiceTheResolution(stock),
                  "the image of twice the resolution", problems);
    // The ratio is set on both exports and need not be the screen's, so labels kept for the screen
    // meet other ratios here.
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        ChartExport a(ours);
        ChartExport b(stock);
        a.SetDevicePixelRatio(ratio);
        b.SetDevicePixelRatio(ratio);
        CompareImages(a.Image(), b.Image(), "the image at " + std::to_string(ratio), problems);
    }
    CompareSvg(ours, stock, problems);
}

void CheckChart(const ChartCase& chartCase, Problems& problems) {
    // Two charts in one process get the same steps in the same order, so a difference can come
    // only from the painters.
    Placed ours(false);
    Placed stock(true);
    // Checks both directions: the first chart must have the painter and the second must not,
    // otherwise the comparison is between equals.
    if (TickLabelPainter::Of(*ours.chart->xAxis) == nullptr ||
        TickLabelPainter::Of(*stock.chart->xAxis) != nullptr) {
        problems << "the painters are not as made\n";
        return;
    }
    chartCase.setUp(ours);
    chartCase.setUp(stock);
    // Drawing comes before the layout and the kept labels are looked at, because ticks, margins
    // and label layouts are settled by the replot.
    CompareImages(ours.Render(), stock.Render(), "the chart", problems);
    CompareLayout(*ours.chart, *stock.chart, "drawn", problems);
    CheckKept(*ours.chart, "drawn", problems);
    if (chartCase.change) {
        chartCase.change(ours);
        chartCase.change(stock);
        CompareImages(ours.Render(), stock.Render(), "the chart changed", problems);
        CompareLayout(*ours.chart, *stock.chart, "changed", problems);
        CheckKept(*ours.chart, "changed", problems);
    }
    // Exported last, when the painter holds labels laid out for the screen, so the export must not
    // be misled by them.
    CompareExports(*ours.chart, *stock.chart, problems);
}

struct ChartInEnvironment {
    std::string name;
    Environment environment;
    ChartCase chartCase;
};

// GoogleTest finds this overload by the argument's type and shows the name instead of the object's
// raw bytes.
void PrintTo(const ChartInEnvironment& c, std::ostream* os) {
    *os << c.name;
}

// Each chart in each environment, 66 cases from 11 charts and 6 environments. The joined names
// must stay unique and use only letters, digits and underscores, because they become test names
// such as ratio_1_5_panned.
std::vector<ChartInEnvironment> ChartsInEnvironments() {
    std::vector<ChartInEnvironment> cases;
    for (const Environment& environment : kEnvironments) {
        for (const ChartCase& chartCase : kChartCases) {
            cases.push_back(
                {std::string(environment.name) + "_" + chartCase.name, environment, chartCase});
        }
    }
    return cases;
}

class LabelPainterChart : public testing::TestWithParam<ChartInEnvironment> {};

TEST_P(LabelPainterChart, DrawsAndLaysOutAsQCustomPlot) {
    // A copy, which the lambda then holds by value, so the check does not depend on the
    // parameter's lifetime.
    const ChartCase chartCase = GetParam().chartCase;
    ExpectInChild(GetParam().environment,
                  [chartCase](Problems& problems) { CheckChart(chartCase, problems); });
}

INSTANTIATE_TEST_SUITE_P(Charts, LabelPainterChart, testing::ValuesIn(ChartsInEnvironments()),
                         [](const auto& info) { return info.param.name; });

} // namespace

// No Qt application here: each case forks and starts its own.
int main(int argc, char** argv) {
    g_programPath = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    // In this style the child is a fork that goes straight on with the statement, so captured
    // functions and g_programPath are there. It requires that the parent has no Qt application or
    // threads of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    return RUN_ALL_TESTS();
}
