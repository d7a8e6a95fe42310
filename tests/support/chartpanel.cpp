/*
 * Builds a panel with a chart and two series, gives them their titles and colours, and grabs the
 * chart as an image; nothing here deletes the raw chart and series pointers.
 */
#include "support/chartpanel.h"

#include "toolkit/base/qtcolour.h"

#include <QCoreApplication>
#include <QPalette>

namespace testing_fixtures {

ChartPanel::ChartPanel(Background background)
    : panel(std::make_unique<QWidget>()) {
    if (background == Background::ButtonFace) {
        // palette() gives a const reference, so the change is made on a copy and set back.
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, toolkit::ToQColor(clBtnFace));
        panel->setPalette(palette);
    }
    panel->resize(738, 475);
    chart = new toolkit::TChart(panel.get());
    chart->setGeometry(24, 8, 689, 385);
    series1 = new toolkit::TLineSeries(chart);
    series2 = new toolkit::TLineSeries(chart);
}

void ChartPanel::TitleSeriesAsTheMainForm() {
    series1->SetTitle(QStringLiteral("y=e^sin(2x)"));
    series1->SetSeriesColor(clRed);
    series2->SetTitle(QStringLiteral("y=2*cos(2x)*exp(sin(2x)"));
    series2->SetSeriesColor(clBlue);
}

void ChartPanel::TitleAsTheMainForm() {
    chart->Title()->Text()->Clear();
    chart->Title()->Text()->Add(QStringLiteral("Графики функции y=e^sin(2x)"));
    chart->Title()->Text()->Add(QStringLiteral("и ее производной"));
    TitleSeriesAsTheMainForm();
}

QImage ChartPanel::Render() {
    panel->show();
    QCoreApplication::processEvents();
    // A pixmap's image format depends on the platform; one fixed format lets pixel values be
    // compared directly.
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace testing_fixtures
