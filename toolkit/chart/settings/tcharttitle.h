#pragma once
// toolkit/chart/settings/: the settings groups of a chart and its series as stored descriptions
// nest them: the title here, the legend (tchartlegend.h), the back wall (tchartwall.h) with its
// pen (tchartpen.h) and brush (tchartbrush.h), the value lists (tchartvaluelist.h), marks
// (tseriesmarks.h) and pointer (tseriespointer.h) of a series, and the chart's default font
// (chartfont.h).
//
// The title of a chart: lines of text drawn centred at the top, one row per line, top to bottom.

#include "toolkit/base/tfont.h"
#include "toolkit/base/tstrings.h"

#include <QObject>

namespace toolkit {

class TChartTitle : public QObject {
    Q_OBJECT
    Q_PROPERTY(toolkit::TStrings* Text READ Text CONSTANT)
    Q_PROPERTY(toolkit::TFont* Font READ Font CONSTANT)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    // The title starts empty, in blue 8-point Arial.
    explicit TChartTitle(QObject* owner = nullptr);

    // getters:
    TStrings* Text() const { return m_text; }
    TFont* Font() const { return m_font; }
    bool Visible() const { return m_visible; }

    // setters:
    void SetVisible(bool visible);

signals:
    // The lines, the font or the visibility changed: once per change.
    void Changed();

private:
    TStrings* m_text;
    TFont* m_font;
    bool m_visible = true;
};

} // namespace toolkit
