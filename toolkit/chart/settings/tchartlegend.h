#pragma once
// The settings of a chart's legend: whether it is shown, and the font of its rows.

#include "toolkit/base/tfont.h"

#include <QObject>

namespace toolkit {

class TChartLegend : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(toolkit::TFont* Font READ Font CONSTANT)

public:
    // Shown, in black 8-point Arial.
    explicit TChartLegend(QObject* owner = nullptr);

    // getters:
    bool Visible() const { return m_visible; }
    TFont* Font() const { return m_font; }

    // setters:
    void SetVisible(bool visible);

signals:
    void Changed();

private:
    bool m_visible = true;
    TFont* m_font;
};

} // namespace toolkit
