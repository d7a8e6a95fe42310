/*
 * Puts an empty chart on a coloured form and sends it pointer events directly; Hover() and Leave()
 * settle the queue, after which Image() can read the result.
 */
#include "support/hoverchart.h"

#include "support/events.h"
#include "toolkit/base/qtcolour.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QTest>

namespace testing_fixtures {

HoverChart::HoverChart()
    : m_form(std::make_unique<QWidget>()) {
    QPalette palette = m_form->palette();
    palette.setColor(QPalette::Window, toolkit::ToQColor(clBtnFace));
    m_form->setPalette(palette);
    m_form->resize(560, 340);
    chart = new toolkit::TChart(m_form.get());
    chart->setGeometry(10, 10, 540, 320);
}

toolkit::TLineSeries* HoverChart::AddSeries(const char* title, TColor colour) {
    auto* series = new toolkit::TLineSeries(chart);
    // Each byte of `title` becomes one character, so UTF-8 text beyond ASCII would not survive.
    series->SetTitle(QString::fromLatin1(title));
    series->SetSeriesColor(colour);
    return series;
}

void HoverChart::ShowForm() {
    m_form->show();
    // A failed assertion returns from this function only; the caller runs on unless it checks for
    // the failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    testing_events::Settle();
}

void HoverChart::Hover(QPoint at) {
    testing_events::Hover(chart, at);
}

void HoverChart::Leave() {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    testing_events::Settle();
}

QImage HoverChart::Image() const {
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace testing_fixtures
